// Records of the smaller server answers: receipts, pin toggles, search hits, tenant users,
// webhooks and notification settings.
#include "json_helpers.h"
#include "models/json_fields.h"
#include "models/notification_settings.h"
#include "models/parse_error.h"
#include "models/pin_state.h"
#include "models/read_receipt.h"
#include "models/search_hit.h"
#include "models/tenant_user.h"
#include "models/webhook.h"

#include <QTest>

using namespace velmio;
using velmio::test::fixtureObject;
using velmio::test::jsonObject;

namespace {

// The path of the ParseError that parsing `json` as Record raises, or "parsed".
template <class Record> QString failurePath(const QString& json) {
    // Only ParseError is caught. Any other exception leaves this helper and fails the calling
    // slot.
    try {
        Record::fromJson(jsonObject(json));
        return QStringLiteral("parsed");
    } catch (const ParseError& error) {
        return error.path();
    }
}

} // namespace

// Checks the records built from smaller server answers, mostly read from fixture files, plus the
// exact key path each one reports when a value has the wrong type.
class TestAnswerRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each of the three hits in the fixture covers a different shape: a full hit, ids given as
    // texts with no room, and a hit without a room id. createdAt is compared in UTC so the check
    // does not depend on the offset written in the fixture.
    void searchHitsAreMessagesWithTheirRoom() {
        const auto hits = fields::strictList<SearchHit>(fixtureObject("search_answer.json"),
                                                        QLatin1String("messages"));
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits[0].message.id, 340);
        QCOMPARE(hits[0].message.chatRoomId, 12);
        QCOMPARE(hits[0].message.user->name, "鈴木");
        QCOMPARE(hits[0].message.user->avatarUrl, "https://cdn/s.png");
        QCOMPARE(hits[0].message.body, "明日の会議は 10 時から");
        QCOMPARE(hits[0].message.createdAt->toUTC(),
                 QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
        // With a room name present, roomLabel is that name.
        QCOMPARE(hits[0].roomLabel(), "開発");

        // Ids as texts read like a timeline message's; a DM has no room object.
        QCOMPARE(hits[1].message.id, 341);
        QCOMPARE(hits[1].message.chatRoomId, 7);
        // No room object leaves roomName empty, and roomLabel falls back to "(DM)".
        QCOMPARE(hits[1].roomName, std::nullopt);
        QCOMPARE(hits[1].roomLabel(), "(DM)");

        // Without a room id there is nowhere to go (0 is no room).
        QCOMPARE(hits[2].message.chatRoomId, 0);
        // A missing user and body stay absent rather than becoming empty defaults.
        QVERIFY(!hits[2].message.user && !hits[2].message.body);
        QCOMPARE(hits[2].roomLabel(), "(DM)");
        // toJson also writes the derived roomLabel, not only the raw fields.
        QCOMPARE(hits[0].toJson().value("roomLabel").toString(), "開発");
    }

    // A wrong type inside the nested room reports the dotted path "chat_room.name". chat_room
    // given as plain text is tolerated and the hit still parses.
    void searchHitRejects() {
        QCOMPARE(failurePath<SearchHit>(R"({"id": 1, "chat_room": {"name": 5}})"),
                 "chat_room.name");
        QCOMPARE(failurePath<SearchHit>(R"({"id": 1, "body": 3})"), "body");
        QCOMPARE(failurePath<SearchHit>(R"({"id": 1, "chat_room": "開発"})"), "parsed");
    }

    // The fixture's webhooks are read from its "webhooks" key; the second hook exercises the
    // fallbacks.
    void webhooksKeepTheirLastUseAsWritten() {
        const auto hooks = fields::strictList<Webhook>(fixtureObject("webhooks_answer.json"),
                                                       QLatin1String("webhooks"));
        QCOMPARE(hooks.size(), 3);
        QCOMPARE(hooks[0].id, 6);
        QCOMPARE(hooks[0].name, "Jenkins");
        QCOMPARE(hooks[0].url, "https://chat.example/api/webhooks/abc");
        QCOMPARE(hooks[0].createdBy, "佐藤");
        // UTC stays UTC: the day shown is the one written, not the next local day.
        QCOMPARE(hooks[0].lastUsedAt->offsetFromUtc(), 0);
        QCOMPARE(hooks[0].lastUsedAt->date(), QDate(2024, 5, 1));

        QCOMPARE(hooks[1].id, 7); // a real number is cut
        // Missing name and url read as empty text, and a missing lastUsedAt stays empty.
        QCOMPARE(hooks[1].name, "");
        QCOMPARE(hooks[1].url, "");
        QCOMPARE(hooks[1].createdBy, "12");
        QCOMPARE(hooks[1].lastUsedAt, std::nullopt);
        QCOMPARE(hooks[2].id, 8);
        // Because the offset stays 0, the serialized time keeps the written date and clock time
        // instead of a shifted local one.
        QVERIFY(hooks[0].toJson().value("lastUsedAt").toString().startsWith("2024-05-01T23:30"));
    }

    // The record column picks which factory parses the JSON, and path is where the ParseError must
    // point. A receipt needs an integral user_id, and its last_read_message_id must be a number,
    // not text.
    void recordsRejectWhatCannotBeRead_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("webhook without id") << "webhook"
                                            << R"({"name": "ci"})"
                                            << "id";
        QTest::newRow("webhook id not a number") << "webhook"
                                                 << R"({"id": "x"})"
                                                 << "id";
        QTest::newRow("webhook name a number") << "webhook"
                                               << R"({"id": 1, "name": 5})"
                                               << "name";
        QTest::newRow("webhook url a list") << "webhook"
                                            << R"({"id": 1, "url": []})"
                                            << "url";
        QTest::newRow("user email a number") << "user"
                                             << R"({"id": 4, "email": 1})"
                                             << "email";
        QTest::newRow("receipt without user") << "receipt"
                                              << R"({"last_read_message_id": 9})"
                                              << "user_id";
        QTest::newRow("receipt id a text") << "receipt"
                                           << R"({"user_id": 1, "last_read_message_id": "9"})"
                                           << "last_read_message_id";
        QTest::newRow("receipt fractional id") << "receipt"
                                               << R"({"user_id": 1.5, "last_read_message_id": 9})"
                                               << "user_id";
    }

    void recordsRejectWhatCannotBeRead() {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, path);
        // Any record name other than "webhook" or "user" is parsed as a ReadReceipt.
        const QString got = record == u"webhook" ? failurePath<Webhook>(json)
                            : record == u"user"  ? failurePath<TenantUser>(json)
                                                 : failurePath<ReadReceipt>(json);
        QCOMPARE(got, path);
    }

    // A user_id of 2.0 reads as 2. For a tenant user, a null email reads as absent, like the
    // missing avatar_url, and a missing name reads as empty text.
    void receiptsAndTenantUsersReadFields() {
        const auto receipt = ReadReceipt::fromJson(
            jsonObject(R"({"user_id": 2.0, "name": "B", "last_read_message_id": 880})"));
        QCOMPARE(receipt.userId, 2);
        QCOMPARE(receipt.lastReadMessageId, 880);

        const auto user = TenantUser::fromJson(jsonObject(
            R"({"id": 4, "name": "Al", "email": "al@x.test", "avatar_url": "https:\/\/a"})"));
        QCOMPARE(user.id, 4);
        QCOMPARE(user.name, "Al");
        QCOMPARE(user.email, "al@x.test");
        QCOMPARE(user.avatarUrl, "https://a");
        const auto bare = TenantUser::fromJson(jsonObject(R"({"id": 5, "email": null})"));
        QCOMPARE(bare.name, "");
        QVERIFY(!bare.email && !bare.avatarUrl);
    }

    // A state is pinned only when pinned_at is a readable time. pinned_by is read from a number or
    // a text. When pinned_at is null or unreadable, a given pinner is dropped, and an empty answer
    // is unpinned.
    void pinStateFromTheToggleAnswer_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<qint64>("pinnedBy"); // -1: none
        QTest::newRow("pinned") << R"({"message_id": 9, "pinned_at": "2024-05-01T11:00:00Z",)"
                                   R"( "pinned_by": 3})"
                                << true << qint64(3);
        QTest::newRow("pinner as text") << R"({"pinned_at": "2024-05-01T11:00:00Z",)"
                                           R"( "pinned_by": "3"})"
                                        << true << qint64(3);
        QTest::newRow("pinner unknown")
            << R"({"pinned_at": "2024-05-01T11:00:00Z"})" << true << qint64(-1);
        QTest::newRow("unpinned") << R"({"message_id": 9, "pinned_at": null, "pinned_by": null})"
                                  << false << qint64(-1);
        QTest::newRow("unpinned ignores a pinner")
            << R"({"pinned_at": null, "pinned_by": 3})" << false << qint64(-1);
        QTest::newRow("unreadable time")
            << R"({"pinned_at": "soon", "pinned_by": 3})" << false << qint64(-1);
        QTest::newRow("empty answer") << "{}" << false << qint64(-1);
    }

    void pinStateFromTheToggleAnswer() {
        QFETCH(QString, json);
        QFETCH(bool, pinned);
        QFETCH(qint64, pinnedBy);
        const PinState state = PinState::fromJson(jsonObject(json));
        QCOMPARE(state.isPinned(), pinned);
        QCOMPARE(state.pinnedBy.value_or(-1), pinnedBy);

        // Applied to a message pinned by someone else, the state replaces its pin entirely.
        ChatMessage message;
        message.id = 9;
        message.pinnedAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        message.pinnedBy = 77;
        // The pin is replaced as a whole. An unpinned state clears pinner 77, and a pinned state
        // with no pinner leaves pinnedBy empty instead of keeping 77.
        const ChatMessage applied = state.applyTo(message);
        QCOMPARE(applied.isPinned(), pinned);
        QCOMPARE(applied.pinnedBy.value_or(-1), pinnedBy);
        if (pinned)
            QCOMPARE(applied.pinnedAt->toUTC(),
                     QDateTime(QDate(2024, 5, 1), QTime(11, 0), Qt::UTC));
    }

    // Only the JSON value true counts as on. The text "true", 1, null, false and an absent key are
    // all off, yet contains still sees a key whose value is null.
    void settingsAreOnOnlyForTrue() {
        const auto settings = NotificationSettings::fromJson(
            jsonObject(R"({"sound": true, "dm_push": "true", "desktop": 1, "dm_email": null,)"
                       R"( "mention_push": false})"));
        QVERIFY(settings.isOn("sound"));
        for (const char* key : {"dm_push", "desktop", "dm_email", "mention_push", "absent"})
            QVERIFY2(!settings.isOn(key), key);
        QVERIFY(settings.contains("dm_email") && !settings.contains("absent"));

        // with returns a changed copy; the next two checks show the copy changed and the original
        // did not.
        const auto changed = settings.with("dm_push", true);
        QVERIFY(changed.isOn("dm_push"));
        QVERIFY(!settings.isOn("dm_push")); // the original stays as it was
        QCOMPARE(changed.toJson().value("dm_push"), QJsonValue(true));
        // Reading back what toJson wrote gives an equal record, so fromJson and toJson use the
        // same keys.
        QCOMPARE(NotificationSettings::fromJson(changed.toJson()), changed);
        QVERIFY(NotificationSettings::fromJson({}).isEmpty());
    }
};

// Builds main() with a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestAnswerRecords)
#include "test_answer_records.moc"
