// New messages become notifications of a real daemon (dunst on a private bus): what it
// receives for each rule, the avatar as image, a click that opens the room, and the badge.
#include "app_delegate.h"
#include "channel/channel_messenger.h"
#include "config/app_config.h"
#include "container/provider_container.h"
#include "freedesktop_notifications.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "main_window.h"
#include "notification_daemon_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/session_providers.h"
#include "room_records.h"
#include "scripted_http_server.h"
#include "services/notifications/desktop_notifier.h"
#include "services/notifications/message_notifier.h"
#include "services/notifications/push_service.h"
#include "wait.h"

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QJsonDocument>
#include <QTest>

using namespace velmio;
using namespace velmio::test;
using namespace std::chrono_literals;

namespace {

// Id 7 matches the "own message" row's user_id and the "7" in the mention row. dndUntil one hour
// ahead puts the user in do not disturb.
AppUser me(bool doNotDisturb = false) {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("alice");
    if (doNotDisturb)
        user.dndUntil = QDateTime::currentDateTimeUtc().addSecs(3600);
    return user;
}

// A 32×32 red PNG for the picture server, so a served avatar can reach the daemon as an image-data
// hint.
QByteArray pngBytes() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Collects the launcher-entry signals seen on the bus.
class LauncherEntryReceiver : public QObject {
    Q_OBJECT
public:
    // Each entry holds the arguments of one Update signal: the application URI, then the property
    // map.
    QList<QVariantList> updates;
public Q_SLOTS:
    // Connected by slot signature in badgeGoesOutAsLauncherEntrySignal, which requires this exact
    // QDBusMessage parameter.
    void update(const QDBusMessage& message) { updates << message.arguments(); }
};

// One daemon, delegate and container serve all test functions, so the daemon's call list keeps
// growing across tests. Each test therefore notes the count before its step and looks only at
// later calls.
class TestHostNotifications : public QObject {
    Q_OBJECT

private:
    // Constructed without a shared bus, so it runs on a private bus of its own.
    test::NotificationDaemonFixture m_daemon;
    AppConfig m_config = AppConfig::fromBuild();
    std::unique_ptr<ChannelMessenger> m_messenger;
    std::unique_ptr<host::MainWindow> m_window;
    std::unique_ptr<host::AppDelegate> m_delegate;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MethodChannel> m_notify;
    QString m_location;

    // Everything the daemon received until (and without) a marker sent after the step:
    // calls travel in order, so what the step raised has arrived by then.
    QList<test::NotifyCall> receivedUpToMarker(qsizetype before) {
        // Static, so every marker title is unique for the whole run and a marker from an earlier
        // row cannot match.
        static int markers = 0;
        const QString marker = QStringLiteral("marker-%1").arg(++markers);
        test::await(DesktopNotifier::show(*m_notify, marker, {}, std::nullopt, {}));
        QList<test::NotifyCall> calls;
        // Polls until the newest call is this marker; because calls arrive in order, everything
        // raised before it is in the list.
        const bool seen = test::waitUntil([&] {
            calls = m_daemon.calls();
            return !calls.isEmpty() && calls.last().title == marker;
        });
        if (!seen)
            return {test::NotifyCall{QStringLiteral("no marker"), {}, {}, {}, {}, {}}};
        // Drops the calls before the step and the trailing marker. For example, before 5 with 7
        // calls gives mid(5, 1), the step's one call.
        return calls.mid(before, calls.size() - before - 1);
    }

private Q_SLOTS:
    void initTestCase() {
        // The daemon must be up before the delegate, whose permission check below needs a
        // notification service.
        QVERIFY2(m_daemon.start(), qPrintable(m_daemon.error()));
        m_messenger = std::make_unique<ChannelMessenger>();
        m_window = std::make_unique<host::MainWindow>();
        host::AppDelegateOptions options;
        // A picture may hold a notification back for at most 700 ms; the never-answering row in
        // avatarTravelsAsImageUnlessSlow depends on this limit.
        options.avatarLimit = 700ms;
        m_delegate = std::make_unique<host::AppDelegate>(m_config, m_messenger.get(),
                                                         m_window.get(), options);
        m_delegate->registerChannels();
        test::LogCapture permission;
        // Waits for any grant line, then requires YES, so a refusal fails on a clear check instead
        // of a timeout.
        QVERIFY(test::waitUntil(
            [&] { return permission.contains(QStringLiteral("[AppDelegate] UN auth granted=")); }));
        QVERIFY(permission.contains(QStringLiteral("[AppDelegate] UN auth granted=YES")));
        m_notify = std::make_unique<MethodChannel>(m_config.channelName("/notify"),
                                                   m_messenger.get(), ChannelSide::Library);

        m_container = std::make_unique<ProviderContainer>(m_config);
        // Auth state is real and host channels use the test messenger. The rooms are fixed: 12 Dev
        // notifies on everything, 14 Muted on nothing, 15 Ops only on mentions, and 13 is a direct
        // room with bob. Room 99 is in neither list.
        m_container->overrideWith(authStateProvider, [](ProviderContainer& c) {
            return std::make_unique<AuthStateNotifier>(c);
        });
        ChannelMessenger* messenger = m_messenger.get();
        m_container->overrideWith(hostChannelsProvider, [messenger](ProviderContainer& c) {
            return std::make_unique<HostChannels>(c.config(), messenger);
        });
        m_container->overrideWith(roomsProvider, [](Ref) -> QCoro::Task<QList<Room>> {
            co_return QList<Room>{roomWithLevel(12, "group", "Dev", "all"),
                                  roomWithLevel(14, "group", "Muted", "none"),
                                  roomWithLevel(15, "group", "Ops", "mention")};
        });
        m_container->overrideWith(dmListProvider, [](Ref) -> QCoro::Task<QList<Room>> {
            co_return QList<Room>{roomWithLevel(13, "direct", "bob", std::nullopt)};
        });
        // Logs in as user 7; each rule row logs in again with its own do-not-disturb setting.
        m_container->read(authStateProvider).setLoggedIn(me(), {});
    }

    void cleanupTestCase() {
        // The delegate, which holds the window pointer, is destroyed before the window.
        m_delegate.reset();
        m_window.reset();
    }

    void eachRuleDecidesWhatTheDaemonReceives_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("doNotDisturb");
        QTest::addColumn<bool>("inFront");
        QTest::addColumn<QString>("title"); // empty: the daemon receives nothing
        QTest::addColumn<QString>("body");

        // Sender bob (user 3) and message id 345, shared by most rows.
        const QByteArray bob = R"("user_id": 3, "user": {"name": "bob"}, "id": 345)";
        // The newline in the body is expected as a space in the notification text.
        QTest::newRow("group room")
            << "{" + bob + R"(, "chat_room_id": 12, "body": "line one\nline two"})" << false
            << false << "[Dev] bob"
            << "line one line two";
        QTest::newRow("direct room")
            << "{" + bob + R"(, "chat_room_id": 13, "body": "hi"})" << false << false << "bob"
            << "hi";
        // Room 99 is in neither list, so a generic group label is expected, plus a placeholder
        // body for the empty message body.
        QTest::newRow("room in no list") << "{" + bob + R"(, "chat_room_id": 99, "body": ""})"
                                         << false << false << "[グループ] bob"
                                         << "(添付ファイル / 投票など)";
        // user_id 7 is the logged-in user, so nothing may be shown.
        QTest::newRow("own message")
            << QByteArray(R"({"user_id": 7, "chat_room_id": 12, "body": "hi"})") << false << false
            << ""
            << "";
        QTest::newRow("muted room")
            << "{" + bob + R"(, "chat_room_id": 14, "body": "hi"})" << false << false << ""
            << "";
        // The ids mix a number and the string "7"; the row expects a notification, so the string
        // form counts as a mention of user 7.
        QTest::newRow("mention-only room, mentioned")
            << "{" + bob + R"(, "chat_room_id": 15, "body": "@u7", "mentioned_user_ids": [3, "7"]})"
            << false << false << "[Ops] bob"
            << "@u7";
        QTest::newRow("mention-only room, not mentioned")
            << "{" + bob + R"(, "chat_room_id": 15, "body": "x"})" << false << false << ""
            << "";
        QTest::newRow("do not disturb")
            << "{" + bob + R"(, "chat_room_id": 12, "body": "hi"})" << true << false << ""
            << "";
        // The location callback reports /rooms/12, so room 12 counts as open while the window is
        // active; room 13 in the next row still notifies.
        QTest::newRow("open room, program in front")
            << "{" + bob + R"(, "chat_room_id": 12, "body": "hi"})" << false << true << ""
            << "";
        QTest::newRow("other room, program in front")
            << "{" + bob + R"(, "chat_room_id": 13, "body": "hi"})" << false << true << "bob"
            << "hi";
    }

    void eachRuleDecidesWhatTheDaemonReceives() {
        QFETCH(QByteArray, message);
        QFETCH(bool, doNotDisturb);
        QFETCH(bool, inFront);
        QFETCH(QString, title);
        QFETCH(QString, body);

        m_container->read(authStateProvider).setLoggedIn(me(doNotDisturb), {});
        MessageNotifier notifier(
            *m_container, [] { return QStringLiteral("/rooms/12?x=1"); }, nullptr);
        // Waits for both lists so the notifier decides with the room levels loaded.
        auto rooms = m_container->watch(roomsProvider);
        auto dms = m_container->watch(dmListProvider);
        QVERIFY(
            test::waitUntil([&] { return rooms.value().hasValue() && dms.value().hasValue(); }));
        // Showing or hiding the window sets the application state the in-front rule reads; each
        // branch waits until that state has changed.
        if (inFront) {
            m_window->restore();
            QVERIFY(test::waitUntil(
                [] { return QApplication::applicationState() == Qt::ApplicationActive; }));
        } else {
            m_window->hide();
            QVERIFY(test::waitUntil(
                [] { return QApplication::applicationState() != Qt::ApplicationActive; }));
        }

        const qsizetype before = m_daemon.calls().size();
        // Parses the row's JSON into the "message" field of a message.sent event.
        RealtimeEvent event{QStringLiteral("private-room.1"), QStringLiteral("message.sent"),
                            QJsonObject{{"message", QJsonDocument::fromJson(message).object()}}};
        test::await(notifier.maybeShowDesktopNotification(event));
        const auto received = receivedUpToMarker(before);
        if (title.isEmpty()) {
            // If anything arrived, the failure names the first title received; value(0) gives an
            // empty call when the list is empty.
            QVERIFY2(received.isEmpty(), qPrintable(received.value(0).title));
            return;
        }
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().title, title);
        QCOMPARE(received.first().body, body);
        // One action pair: the identifier "default" and its label.
        QCOMPARE(received.first().actions, (QStringList{"default", "開く"}));
        QVERIFY(received.first().hintTexts.contains("message-new-instant"));
        QVERIFY(!received.first().hintNames.contains("image-data"));
    }

    void avatarTravelsAsImageUnlessSlow_data() {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("withImage");
        QTest::newRow("picture served") << true << true;
        QTest::newRow("server never answers") << false << false;
    }

    void avatarTravelsAsImageUnlessSlow() {
        QFETCH(bool, answers);
        QFETCH(bool, withImage);
        // A fresh server per row; never() leaves the picture request unanswered.
        test::ScriptedHttpServer pictures;
        QVERIFY(pictures.listen());
        test::ScriptedResponse picture;
        picture.body = pngBytes();
        picture.contentType = "image/png";
        pictures.enqueue(answers ? picture : test::ScriptedResponse::never());

        const qsizetype before = m_daemon.calls().size();
        test::await(DesktopNotifier::show(*m_notify, "[Dev] bob", "hi",
                                          pictures.baseUrl().toString() + "/a.png", {}));
        // The notification waits for its picture at most the time limit.
        QList<test::NotifyCall> calls;
        // The 5 s wait is far above the 700 ms picture limit, so the unanswered row still gets its
        // notification, without the image hint.
        QVERIFY(test::waitUntil([&] { return (calls = m_daemon.calls()).size() > before; }, 5s));
        QCOMPARE(calls.last().title, QStringLiteral("[Dev] bob"));
        QCOMPARE(calls.last().hintNames.contains("image-data"), withImage);
    }

    void soundAndDefaultsFollowTheArguments_data() {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("silent");
        // "NONE" in capitals still silences, which shows the sound value is compared without case.
        QTest::newRow("sound none, any case")
            << QVariantMap{{"title", "quiet"}, {"sound", "NONE"}, {"icon_url", ""}} << "quiet"
            << true;
        QTest::newRow("no arguments: product name, default sound")
            << QVariantMap{} << "ヴェルミオ" << false;
        // A number as title or icon_url is treated like a missing value.
        QTest::newRow("wrong types fall back")
            << QVariantMap{{"title", 5}, {"payload", "x"}, {"icon_url", 3}} << "ヴェルミオ"
            << false;
    }

    void soundAndDefaultsFollowTheArguments() {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, title);
        QFETCH(bool, silent);
        const qsizetype before = m_daemon.calls().size();
        test::await(m_notify->invokeMethod("show", arguments));
        QList<test::NotifyCall> calls;
        QVERIFY(test::waitUntil([&] { return (calls = m_daemon.calls()).size() > before; }));
        QCOMPARE(calls.last().title, title);
        // Silent calls carry suppress-sound and lack the sound category hint; the other rows are
        // the reverse.
        QCOMPARE(calls.last().hintNames.contains("suppress-sound"), silent);
        QCOMPARE(calls.last().hintTexts.contains("message-new-instant"), !silent);
    }

    void clickOpensTheRoomAtTheMessage() {
        // Closing earlier notifications makes this one the newest on screen for clickNewest().
        m_daemon.closeAll();
        m_window->hide();
        DesktopNotifier::ensureInitialized(m_container->read(hostChannelsProvider).notify);
        std::optional<QVariantMap> tapped;
        // The handler records the payload the click delivers; it is cleared at the end so later
        // taps do not write to this local.
        DesktopNotifier::setTapHandler([&](const QVariantMap& data) { tapped = data; });
        QSignalSpy posted(m_delegate.get(), &host::AppDelegate::notificationPosted);

        test::await(DesktopNotifier::show(*m_notify, "[Dev] bob", "hi", std::nullopt,
                                          {{"room_id", "12"}, {"message_id", "345"}}));
        QVERIFY(test::waitUntil([&] { return !posted.isEmpty(); }));
        // Id 0 means posting failed, as the no-daemon test below shows.
        QVERIFY(posted.first().first().toUInt() != 0);
        QVERIFY(m_daemon.clickNewest());
        QVERIFY(test::waitUntil([&] { return tapped.has_value(); }));
        QCOMPARE(*tapped, (QVariantMap{{"room_id", "12"}, {"message_id", "345"}}));
        // Payload room 12 and message 345 become the path /rooms/12?message_id=345.
        QCOMPARE(PushService::pathFromData(*tapped),
                 std::optional<QString>("/rooms/12?message_id=345"));
        // The click also shows the hidden window.
        QVERIFY(m_window->isVisible());
        DesktopNotifier::setTapHandler({});
    }

    void withoutNotificationServiceNothingFails() {
        // A separate bus where no notification service runs.
        test::KeyringFixture emptyBus(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(emptyBus.start(), qPrintable(emptyBus.error()));
        const QString name = QStringLiteral("without-daemon");
        {
            test::LogCapture log;
            // A named connection of its own, so it can be closed after the block.
            host::FreedesktopNotifications notifications(
                QDBusConnection::connectToBus(emptyBus.busAddress(), name));
            std::optional<bool> available;
            notifications.queryAvailable([&](bool answer) { available = answer; });
            QVERIFY(test::waitUntil([&] { return available.has_value(); }));
            QVERIFY(!*available);
            QSignalSpy posted(&notifications, &host::FreedesktopNotifications::posted);
            // Posting still emits posted, with id 0, and logs the error instead of failing.
            notifications.post({QStringLiteral("t"), QStringLiteral("b"), false, {}}, {});
            QVERIFY(posted.wait(5000));
            QCOMPARE(posted.first().first().toUInt(), 0u);
            QVERIFY(log.contains(QStringLiteral("[AppDelegate] local notif add error: ")));
        }
        // Closed after the block, once the notifications object using the connection is gone.
        QDBusConnection::disconnectFromBus(name);
    }

    void badgeGoesOutAsLauncherEntrySignal_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("title");
        // 150 is sent and shown unchanged, with no upper cap.
        QTest::newRow("many, no cap") << 150 << true << "ヴェルミオ (150)";
        // A count of 0 hides the badge and restores the plain window title.
        QTest::newRow("zero clears") << 0 << false << "ヴェルミオ";
    }

    void badgeGoesOutAsLauncherEntrySignal() {
        QFETCH(int, count);
        QFETCH(bool, visible);
        QFETCH(QString, title);
        LauncherEntryReceiver receiver;
        // Listens to Update signals of the launcher-entry interface from any sender and any path.
        QVERIFY(QDBusConnection::sessionBus().connect({}, {}, "com.canonical.Unity.LauncherEntry",
                                                      "Update", &receiver,
                                                      SLOT(update(QDBusMessage))));
        MethodChannel dock(m_config.channelName("/dock"), m_messenger.get(), ChannelSide::Library);
        test::await(dock.invokeMethod("setBadge", QVariantMap{{"count", count}}));
        QVERIFY(test::waitUntil([&] { return !receiver.updates.isEmpty(); }));
        const QVariantList update = receiver.updates.first();
        QCOMPARE(update.value(0).toString(),
                 "application://" + m_config.applicationId + ".desktop");
        // The second argument is a D-Bus dict that needs qdbus_cast to become a QVariantMap.
        const QVariantMap properties = qdbus_cast<QVariantMap>(update.value(1));
        QCOMPARE(properties.value("count").toLongLong(), qint64(count));
        QCOMPARE(properties.value("count-visible").toBool(), visible);
        QCOMPARE(m_window->windowTitle(), title);
        // Disconnects before the receiver is destroyed, so the next row starts with a fresh, empty
        // receiver.
        QDBusConnection::sessionBus().disconnect({}, {}, "com.canonical.Unity.LauncherEntry",
                                                 "Update", &receiver, SLOT(update(QDBusMessage)));
    }
};

QTEST_MAIN(TestHostNotifications)
#include "test_host_notifications.moc"
