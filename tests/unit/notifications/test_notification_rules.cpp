// Which messages raise a desktop notification and what it says, where a push tap leads,
// and the one administrator statement the host accepts.
#include "room_records.h"
#include "services/notifications/desktop_notification_rules.h"
#include "services/notifications/push_service.h"
#include "services/platform/admin_installer_statement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velmio;
using namespace velmio::test;

namespace {

// The signed-in user's id. A message whose user_id equals it, whether as the number 7 or the text
// "7", is the user's own. Mention lists are matched against it too.
constexpr qint64 me = 7;

// Room 12 "Dev" (all), 13 a DM, 14 muted, 15 mention-only; 99 is in no list.
DesktopNotificationContext context(bool dnd = false) {
    DesktopNotificationContext c;
    c.me = me;
    // Room 12 has no level set and room 13 has an explicit "all". Both raise in the rows below, so
    // a missing level behaves like "all". The four levels here are what the group, DM, muted and
    // mention-only rows rely on.
    c.rooms = {
        roomWithLevel(12, "group", "Dev", std::nullopt), roomWithLevel(13, "direct", "bob", "all"),
        roomWithLevel(14, "group", "Muted", "none"), roomWithLevel(15, "group", "Ops", "mention")};
    // When true, no message raises a notification, even in a room that otherwise would, as the "do
    // not disturb" row checks.
    c.doNotDisturb = dnd;
    return c;
}

// Wraps the text under the "message" key. Text that parses to a JSON object is stored as that
// object, and anything else is stored as a plain string. This lets the "message is not a map" row
// give the rules a message that is not an object.
QJsonObject messageEvent(const char* messageJson) {
    const auto message = QJsonDocument::fromJson(messageJson);
    return QJsonObject{{"message", message.isObject()
                                       ? QJsonValue(message.object())
                                       : QJsonValue(QString::fromUtf8(messageJson))}};
}

// What sha256sum prints for "echo installed\n".
QString echoInstalledSha256() {
    // The digest expected for the script text that the round-trip test passes to build. The
    // refusal rows append it after a space, so each of those statements differs from an accepted
    // one only by the defect its row names.
    return QStringLiteral("99e966666677428551eaa369f4266e33"
                          "4592025a7e6a54aa87d3933c7f0e3a80");
}

} // namespace

class TestNotificationRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is a raw message, the do-not-disturb flag, and the expected title, body and payload
    // ids. An empty title means nothing may be raised, and the other three columns are then never
    // compared.
    void messagesRaiseWhatTheRulesSay_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("dnd");
        QTest::addColumn<QString>("title"); // empty: nothing is raised
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("messageId");

        // The shared sender fragment. Most rows splice it between braces ahead of their own
        // fields, so only the fields after it vary from row to row.
        const QByteArray bob =
            R"("user_id": 3, "user": {"name": "bob", "avatar_url": "http:\/\/a/b.png"})";
        // In a group room the title is the room name in brackets, then the sender's name. The
        // numeric ids 12 and 345 come back in the payload as the text "12" and "345".
        QTest::newRow("group room")
            << "{" + bob + R"(, "id": 345, "chat_room_id": 12, "body": "hi"})" << false
            << "[Dev] bob"
            << "hi"
            << "12"
            << "345";
        // Ids given as strings ("9", "13") are read like numbers. In a direct room the title is
        // the sender's name alone.
        QTest::newRow("direct room: the name alone")
            << "{" + bob + R"(, "id": "9", "chat_room_id": "13", "body": "hi"})" << false << "bob"
            << "hi"
            << "13"
            << "9";
        // Room 99 is in no list, so the title uses a generic group label in place of a room name.
        // message_id is empty because this message has no "id" field.
        QTest::newRow("room in no list counts as all")
            << "{" + bob + R"(, "chat_room_id": 99, "body": "hi"})" << false << "[グループ] bob"
            << "hi"
            << "99"
            << "";
        // Without chat_room_id the message still raises, with the same generic label and an empty
        // room_id.
        QTest::newRow("no room id still raises")
            << "{" + bob + R"(, "body": "hi"})" << false << "[グループ] bob"
            << "hi"
            << ""
            << "";
        // An empty body is replaced by a fixed placeholder text.
        QTest::newRow("attachment only")
            << "{" + bob + R"(, "chat_room_id": 12, "body": ""})" << false << "[Dev] bob"
            << "(添付ファイル / 投票など)"
            << "12"
            << "";
        // The sender id is the text "7", which still matches me. The message is dropped even
        // though it has no user object.
        QTest::newRow("own message, from another copy")
            << QByteArray(R"({"user_id": "7", "chat_room_id": 12, "body": "hi"})") << false << ""
            << ""
            << ""
            << "";
        // Room 14's level is "none", so nothing is raised.
        QTest::newRow("muted room")
            << "{" + bob + R"(, "chat_room_id": 14, "body": "hi"})" << false << ""
            << ""
            << ""
            << "";
        // Room 15 raises only on a mention. The list [3, "7"] holds me as text, so this message
        // raises and its body is shown unchanged.
        QTest::newRow("mention-only room, mentioned as text")
            << "{" + bob + R"(, "chat_room_id": 15, "body": "@u7", "mentioned_user_ids": [3, "7"]})"
            << false << "[Ops] bob"
            << "@u7"
            << "15"
            << "";
        // The mention list exists but lacks 7, so nothing is raised.
        QTest::newRow("mention-only room, others mentioned")
            << "{" + bob + R"(, "chat_room_id": 15, "body": "x", "mentioned_user_ids": [3]})"
            << false << ""
            << ""
            << ""
            << "";
        // A missing mention list counts as not mentioned.
        QTest::newRow("mention-only room, no mention list")
            << "{" + bob + R"(, "chat_room_id": 15, "body": "x"})" << false << ""
            << ""
            << ""
            << "";
        QTest::newRow("do not disturb")
            << "{" + bob + R"(, "chat_room_id": 12, "body": "hi"})" << true << ""
            << ""
            << ""
            << "";
        // The message is stored as a string, not a map, so nothing is raised.
        QTest::newRow("message is not a map") << QByteArray("not a message") << false << ""
                                              << ""
                                              << ""
                                              << "";
        // "user" is a string rather than an object, so there is no name to read. The title keeps
        // the bracketed room name and its space, followed by an empty name.
        QTest::newRow("sender without a name")
            << QByteArray(R"({"user_id": 3, "user": "bob", "chat_room_id": 12, "body": "hi"})")
            << false << "[Dev] "
            << "hi"
            << "12"
            << "";
    }

    void messagesRaiseWhatTheRulesSay() {
        QFETCH(QByteArray, message);
        QFETCH(bool, dnd);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, roomId);
        QFETCH(QString, messageId);

        // pending is empty whenever the rules suppress the message.
        const auto pending =
            desktopNotificationFor(messageEvent(message.constData()), context(dnd));
        // Whether something was raised must agree with whether a title was expected. When nothing
        // was raised there is nothing else to compare.
        QCOMPARE(pending.has_value(), !title.isEmpty());
        if (!pending)
            return;
        QCOMPARE(pending->notification.title, title);
        QCOMPARE(pending->notification.body, body);
        // Payload values are read as text. A missing key yields an empty string, which matches the
        // "" columns.
        QCOMPARE(pending->notification.payload.value("room_id").toString(), roomId);
        QCOMPARE(pending->notification.payload.value("message_id").toString(), messageId);
    }

    void avatarComesFromTheSender() {
        const auto with = desktopNotificationFor(
            messageEvent(R"({"user": {"name": "bob", "avatar_url": "http:\/\/a/b.png"}})"),
            context());
        QCOMPARE(with->notification.iconUrl, std::optional<QString>("http://a/b.png"));
        const auto without =
            desktopNotificationFor(messageEvent(R"({"user": {"name": "bob"}})"), context());
        // Without avatar_url there is no icon at all, not an empty string.
        QCOMPARE(without->notification.iconUrl, std::nullopt);
    }

    void bannerIsOneLineOf140() {
        QString longBody;
        for (int i = 0; i < 30; ++i)
            longBody += QStringLiteral("あいう\nえお\t ");
        const QString banner = trimForBanner(longBody);
        // Each repeat is 8 units and collapses to "あいう えお " (7 units). 30 repeats give 210 units,
        // minus the final space gives 209, which is over 140. The banner is cut to 140 and "..."
        // is added: 143.
        QCOMPARE(banner.size(), 143);
        QVERIFY(banner.endsWith(QStringLiteral("...")));
        QVERIFY(!banner.contains(QLatin1Char('\n')));
        QVERIFY(!banner.contains(QStringLiteral("  ")));
        // Leading and trailing blanks are dropped, and any run of spaces and newlines becomes one
        // space.
        QCOMPARE(trimForBanner(QStringLiteral("  a \n\n b  ")), QStringLiteral("a b"));
        // Exactly 140 units stays whole; surrogate pairs count as two.
        QCOMPARE(trimForBanner(QString(140, QLatin1Char('x'))), QString(140, QLatin1Char('x')));
    }

    void asIntReadsNumbersAndDecimalText_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("integer") << QJsonValue(12) << std::optional<qint64>(12);
        QTest::newRow("text") << QJsonValue("12") << std::optional<qint64>(12);
        QTest::newRow("negative text") << QJsonValue("-3") << std::optional<qint64>(-3);
        // A fractional number is truncated toward zero, not rounded: 12.9 gives 12.
        QTest::newRow("fraction truncated") << QJsonValue(12.9) << std::optional<qint64>(12);
        // Only plain decimal text is read. Hex text, empty text, booleans and null all give no
        // value.
        QTest::newRow("not decimal") << QJsonValue("0x10") << std::optional<qint64>();
        QTest::newRow("empty text") << QJsonValue("") << std::optional<qint64>();
        QTest::newRow("bool") << QJsonValue(true) << std::optional<qint64>();
        QTest::newRow("null") << QJsonValue() << std::optional<qint64>();
        // A number beyond the qint64 range gives no value rather than a wrapped or clamped one.
        QTest::newRow("too large") << QJsonValue(1e300) << std::optional<qint64>();
    }

    void asIntReadsNumbersAndDecimalText() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(asInt(value), expected);
    }

    void focusSuppressesOnlyTheRoomOnScreen_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("looking");
        const QByteArray room12 = R"({"user_id": 3, "chat_room_id": 12})";
        // The query after the room id is ignored, so "/rooms/12?message_id=4" still matches room
        // 12.
        QTest::newRow("focused on the room, with a query")
            << true << "/rooms/12?message_id=4" << room12 << true;
        QTest::newRow("focused on another room") << true << "/rooms/13" << room12 << false;
        // An unfocused window never counts as looking, even when it shows the message's room.
        QTest::newRow("in the background") << false << "/rooms/12" << room12 << false;
        // A message without a room id never counts as looking at any room.
        QTest::newRow("focused, no room id")
            << true << "/rooms/12" << QByteArray(R"({"user_id": 3})") << false;
        QTest::newRow("focused elsewhere") << true << "/settings" << room12 << false;
    }

    void focusSuppressesOnlyTheRoomOnScreen() {
        QFETCH(bool, focused);
        QFETCH(QString, location);
        QFETCH(QByteArray, message);
        QFETCH(bool, looking);
        const auto pending = desktopNotificationFor(messageEvent(message.constData()), context());
        // Every row's message raises in the default context: room 12 has no level and sender 3 is
        // not me. isLookingAtRoom is therefore always asked about a real notification.
        QVERIFY(pending);
        QCOMPARE(isLookingAtRoom(*pending, focused, location), looking);
    }

    void pushTapRoutes_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<std::optional<QString>>("path");
        // A room plus a message id gives the room path with a message_id query.
        QTest::newRow("room at message") << QVariantMap{{"room_id", 12}, {"message_id", 345}}
                                         << std::optional<QString>("/rooms/12?message_id=345");
        QTest::newRow("room only")
            << QVariantMap{{"room_id", 12}} << std::optional<QString>("/rooms/12");
        // An empty room_id is passed over and the url is used instead, because it is a path.
        QTest::newRow("empty room, url") << QVariantMap{{"room_id", ""}, {"url", "/settings"}}
                                         << std::optional<QString>("/settings");
        // A url that is not a path is refused, so the tap leads nowhere.
        QTest::newRow("url not a path")
            << QVariantMap{{"url", "https://evil.example/"}} << std::optional<QString>();
        QTest::newRow("nothing") << QVariantMap{} << std::optional<QString>();
    }

    void pushTapRoutes() {
        QFETCH(QVariantMap, data);
        QFETCH(std::optional<QString>, path);
        // The path is checked directly and then through a tap. The tap must navigate to exactly
        // that path, or, when there is none, never call onNavigate, which leaves navigated empty.
        QCOMPARE(PushService::pathFromData(data), path);
        PushService push(nullptr);
        std::optional<QString> navigated;
        push.onNavigate = [&](const QString& p) { navigated = p; };
        push.handleNotificationTap(data);
        QCOMPARE(navigated, path);
    }

    void adminStatementRoundTrips_data() {
        QTest::addColumn<QString>("path");
        // The paths include blanks, single quotes and shell characters. Their quoting by build
        // must be undone exactly by parse.
        QTest::newRow("plain") << "/home/a/.cache/velmio/install.sh";
        QTest::newRow("blank and quote") << "/tmp/my dir/it's here/install.sh";
        QTest::newRow("shell characters") << "/tmp/$(id);`x`&|*/i.sh";
    }

    void adminStatementRoundTrips() {
        QFETCH(QString, path);
        // parse must return the same path and the digest of the script text that was passed to
        // build.
        const QString statement = AdminInstallerStatement::build(path, "echo installed\n");
        const auto request = AdminInstallerStatement::parse(statement);
        QVERIFY(request);
        QCOMPARE(request->scriptPath, path);
        QCOMPARE(request->sha256, echoInstalledSha256());
    }

    void adminStatementRefusesAnythingElse_data() {
        QTest::addColumn<QString>("statement");
        const QString digest = QLatin1Char(' ') + echoInstalledSha256();
        QTest::newRow("another program") << "/bin/rm '/tmp/x'" + digest;
        QTest::newRow("unquoted path") << "/bin/sh /tmp/x.sh" + digest;
        QTest::newRow("second command") << "/bin/sh '/tmp/x.sh'; rm -rf /" + digest;
        // The quotes close early and a second quoted word follows, so the path is not one quoted
        // argument.
        QTest::newRow("quote broken open") << "/bin/sh '/tmp/x' '/tmp/y'" + digest;
        QTest::newRow("relative path") << "/bin/sh 'x.sh'" + digest;
        QTest::newRow("dot segments") << "/bin/sh '/tmp/../etc/x.sh'" + digest;
        QTest::newRow("line break") << "/bin/sh '/tmp/x\n.sh'" + digest;
        QTest::newRow("shell option") << "/bin/sh -c 'id'" + digest;
        QTest::newRow("AppleScript")
            << "do shell script \"/tmp/x.sh\" with administrator privileges";
        QTest::newRow("empty quotes") << "/bin/sh ''" + digest;
        QTest::newRow("no digest") << "/bin/sh '/tmp/x.sh'";
        // mid(2) drops the leading space and the first hex character, leaving 63 characters after
        // the explicit space.
        QTest::newRow("short digest") << "/bin/sh '/tmp/x.sh' " + digest.mid(2);
        // toUpper turns the hex letters into capitals, and only lowercase hex is accepted.
        QTest::newRow("digest not lowercase hex") << "/bin/sh '/tmp/x.sh'" + digest.toUpper();
        QTest::newRow("command after the digest") << "/bin/sh '/tmp/x.sh'" + digest + "; id";
    }

    void adminStatementRefusesAnythingElse() {
        QFETCH(QString, statement);
        // Every row must be refused entirely, with no partial request.
        QCOMPARE(AdminInstallerStatement::parse(statement), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestNotificationRules)
#include "test_notification_rules.moc"
