// A room's live events applied to its loaded messages, in both naming forms, and the
// receipts read into a map.
#include "message_lists.h"
#include "screens/chat/receipt_map.h"
#include "screens/chat/room_event.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velmio;

namespace {

// Fills a body, one reaction and a pin with both time and user, so each test can check which of
// these fields an event changed and which it left alone.
ChatMessage message(qint64 id, const QString& body = QStringLiteral("body")) {
    ChatMessage m;
    m.id = id;
    m.userId = 2;
    m.body = body;
    m.reactionSummary = {ReactionSummary{QStringLiteral("👍"), 1}};
    m.pinnedAt = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);
    m.pinnedBy = 5;
    return m;
}

// Text that does not parse yields an empty object, since QJsonDocument then returns a null
// document.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestRoomEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each event by its short and its class name; a wrong type under a key changes nothing.
    void events_data() {
        // The effect column holds the RoomEventEffect kind as an int, so the table needs no extra
        // metatype; ids is the expected id list after the event.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("effect");

        // events() always starts from messages 1 and 2, so a row expecting `same` asserts that no
        // message was added or removed.
        const QList<qint64> same{1, 2};
        const int none = int(RoomEventEffect::Kind::None);
        const int appended = int(RoomEventEffect::Kind::Appended);
        const int replaced = int(RoomEventEffect::Kind::Replaced);
        const int removed = int(RoomEventEffect::Kind::Removed);
        // Each sent row is added under both the short name and the class name, giving four rows
        // from one definition; both names must classify to the same kind.
        for (const auto& [short_, long_] :
             QList<QPair<QString, QString>>{{"message.sent", "App\\Events\\Chat\\MessageSent"}}) {
            for (const QString& n : {short_, long_}) {
                // Id 3 is not among the loaded 1 and 2, so it is appended at the end.
                QTest::addRow("new %s", qPrintable(n))
                    << n << QByteArray(R"({"message":{"id":3,"body":"x"}})")
                    << QList<qint64>{1, 2, 3} << appended;
                // Id 2 is already loaded, so a sent event for it adds nothing and reports None
                // rather than a duplicate.
                QTest::addRow("known %s", qPrintable(n))
                    << n << QByteArray(R"({"message":{"id":2,"body":"x"}})") << same << none;
            }
        }
        // The message is a number, not an object, so no message can be read and nothing is
        // appended.
        QTest::newRow("sent without message")
            << "message.sent" << QByteArray(R"({"message":5})") << same << none;
        QTest::newRow("deleted") << "App\\Events\\Chat\\MessageDeleted"
                                 << QByteArray(R"({"message_id":1})") << QList<qint64>{2}
                                 << removed;
        // A message_id given as a JSON string is not read as an id, so "1" deletes nothing even
        // though message 1 is loaded.
        QTest::newRow("deleted id as text")
            << "message.deleted" << QByteArray(R"({"message_id":"1"})") << same << none;
        QTest::newRow("deleted unknown")
            << "message.deleted" << QByteArray(R"({"message_id":9})") << same << none;
        // An update for an id that is not loaded is not appended: updates only change messages
        // already present.
        QTest::newRow("updated unknown")
            << "message.updated" << QByteArray(R"({"message":{"id":9,"body":"x"}})") << same
            << none;
        QTest::newRow("reactions id as text")
            << "reaction.toggled" << QByteArray(R"({"message_id":"2","reactions":[]})") << same
            << none;
        QTest::newRow("reactions not a list")
            << "App\\Events\\Chat\\ReactionToggled"
            << QByteArray(R"({"message_id":2,"reactions":{}})") << same << none;
        QTest::newRow("pin by as text")
            << "pin.toggled" << QByteArray(R"({"message_id":2,"pinned_by":"x"})") << same << none;
        // An unclassified event name is ignored, even though its payload would match a delete.
        QTest::newRow("other") << "typing" << QByteArray(R"({"message_id":1})") << same << none;
        // A pin event without pinned_at still reports Replaced, because it clears message 2's pin,
        // as pins() shows.
        QTest::newRow("replaced by class name")
            << "App\\Events\\Chat\\PinToggled" << QByteArray(R"({"message_id":2})") << same
            << replaced;
    }

    // The name goes through classifyLiveEvent before the event is applied, so each row tests the
    // name mapping and the payload reading together.
    void events() {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, effect);
        QList<ChatMessage> messages{message(1), message(2)};
        const auto result = applyRoomEvent(messages, classifyLiveEvent(name),
                                           QJsonDocument::fromJson(data).object());
        QCOMPARE(int(result.kind), effect);
        QCOMPARE(test::idsOf(messages), ids);
        // When nothing happened, message 1 must still carry the helper's body, so a None result
        // that still altered a message fails here.
        if (result.kind == RoomEventEffect::Kind::None)
            QCOMPARE(messages.at(0).body, std::optional<QString>(QStringLiteral("body")));
    }

    // An edit changes body and edit time only; reactions and the pin stay.
    void updateKeepsEverythingElse() {
        QList<ChatMessage> messages{message(1)};
        // The payload carries an empty reaction_summary; the one remaining reaction shows that an
        // update ignores that field rather than clearing it.
        applyRoomEvent(messages, LiveEventKind::MessageUpdated,
                       object(R"({"message":{"id":1,"body":"new","edited_at":"2026-02-02T00:00:00Z",
                                 "reaction_summary":[]}})"));
        const ChatMessage& m = messages.first();
        QCOMPARE(m.body, std::optional<QString>(QStringLiteral("new")));
        QVERIFY(m.editedAt);
        QCOMPARE(m.reactionSummary.size(), 1);
        QCOMPARE(m.pinnedBy, std::optional<qint64>(5));
    }

    void reactionsReplaceTheSummary() {
        QList<ChatMessage> messages{message(1)};
        // The new list replaces the helper's single reaction rather than adding to it: the count
        // stays 1 while the emoji changes.
        applyRoomEvent(messages, LiveEventKind::ReactionToggled,
                       object(R"({"message_id":1,"reactions":[{"emoji":"🎉","count":2}]})"));
        QCOMPARE(messages.first().reactionSummary.size(), 1);
        QCOMPARE(messages.first().reactionSummary.first().emoji, QStringLiteral("🎉"));
        applyRoomEvent(messages, LiveEventKind::ReactionToggled, object(R"({"message_id":1})"));
        QVERIFY(messages.first().reactionSummary.isEmpty()); // a missing list is empty
    }

    // pinned_at and pinned_by are read independently, so one can be set while the other is empty.
    void pins() {
        QList<ChatMessage> messages{message(1)};
        // No time: the pin is cleared.
        applyRoomEvent(messages, LiveEventKind::PinToggled, object(R"({"message_id":1})"));
        QVERIFY(!messages.first().pinnedAt && !messages.first().pinnedBy);
        // A time that does not parse: no pin time, but the pinning user is set.
        applyRoomEvent(messages, LiveEventKind::PinToggled,
                       object(R"({"message_id":1,"pinned_at":"soon","pinned_by":7})"));
        QVERIFY(!messages.first().pinnedAt);
        QCOMPARE(messages.first().pinnedBy, std::optional<qint64>(7));
        applyRoomEvent(
            messages, LiveEventKind::PinToggled,
            object(R"({"message_id":1,"pinned_at":"2026-03-03T10:00:00Z","pinned_by":3})"));
        QVERIFY(messages.first().pinnedAt);
        QCOMPARE(messages.first().pinnedBy, std::optional<qint64>(3));
    }

    void receiptsLaterWins() {
        // Pairs are keyed by their first value; key 1 appears twice and the later value 12
        // replaces 10, leaving two entries.
        const ReadReceipts receipts = receiptMapOf({{1, 10}, {2, 11}, {1, 12}});
        QCOMPARE(receipts.size(), 2);
        QCOMPARE(receipts.value(1), 12);
        QCOMPARE(receipts.value(2), 11);
    }
};

QTEST_MAIN(TestRoomEvents)
#include "test_room_events.moc"
