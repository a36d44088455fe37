// Messages and what hangs on them: authors, attachments, reactions, previews, polls, pages.
#include "json_helpers.h"
#include "models/message_page.h"
#include "models/parse_error.h"

#include <QTest>

using namespace velmio;
using velmio::test::jsonObject;

// Each slot builds records through the models' fromJson entry points and checks them field by
// field; data-driven slots take their rows from the matching _data slot, and a rejected input must
// throw a ParseError whose path names the JSON location at fault.
class TestMessageRecords : public QObject {
    Q_OBJECT

    static QDateTime utc(int h, int m, int ms = 0) {
        // Every expected instant in this file falls on the same day, so only the clock varies;
        // results are compared after toUTC, so the run's local zone does not change the outcome.
        return QDateTime(QDate(2024, 5, 1), QTime(h, m, 0, ms), Qt::UTC);
    }

private Q_SLOTS:
    void pageFromFixture() {
        // toJsonCarriesDerivedValues reads the same fixture, so any edit to it must keep both
        // slots' expectations true.
        const auto page = MessagePage::fromJson(velmio::test::fixtureObject("message_page.json"));
        // A missing hasMore key reads as false.
        QVERIFY(!page.hasMore); // absent
        QCOMPARE(page.messages.size(), 3);

        const ChatMessage& first = page.messages[0];
        QCOMPARE(first.id, 101);
        QCOMPARE(first.chatRoomId, 9);
        QCOMPARE(first.userId, 3);
        QCOMPARE(first.type, "normal");
        QVERIFY(!first.isSystem());
        QCOMPARE(first.user->name, "鈴木");
        QVERIFY(!first.user->isBot);
        // Mentions come back as ids in the order given.
        QCOMPARE(first.mentions, QList<qint64>({3, 4, 5}));

        QCOMPARE(first.attachments.size(), 2);
        QCOMPARE(first.attachments[0].sizeBytes, 20480);
        QVERIFY(first.attachments[0].isImage());  // capitals
        QVERIFY(!first.attachments[1].isImage()); // no type
        // An attachment without a type keeps mimeType as nullopt rather than an empty text, and it
        // is not an image.
        QCOMPARE(first.attachments[1].mimeType, std::nullopt);

        QCOMPARE(first.reactionSummary.size(), 2);
        QCOMPARE(first.reactionSummary[1].emoji, "🎉");
        QCOMPARE(first.reactionSummary[1].count, 1);

        QCOMPARE(first.quotedMessage->body, "元の文");
        // The quoted message carries its own author object, read by the same rules; here that
        // author is a bot.
        QVERIFY(first.quotedMessage->user->isBot);

        // Bare URL and URL-less previews are dropped; an image alone is content.
        QCOMPARE(first.linkPreviews.size(), 2);
        QCOMPARE(first.linkPreviews[0].siteName, "Ex");
        QCOMPARE(first.linkPreviews[1].url, "https://img.example");

        QCOMPARE(first.editedAt->toUTC(), utc(10, 0));
        QCOMPARE(first.pinnedAt->toUTC(), utc(11, 0));
        QCOMPARE(first.pinnedBy, 3);
        QCOMPARE(first.createdAt->toUTC(), utc(9, 0, 250));
        // createdAt is held in local time: with the run's UTC+9 zone, 09:00:00.250 UTC reads as
        // 18:00:00.250, and the milliseconds survive.
        QCOMPARE(first.createdAt->time(), QTime(18, 0, 0, 250)); // local (Japan)
        // An absent updatedAt stays empty instead of falling back to createdAt.
        QVERIFY(!first.updatedAt);

        const ChatMessage& system = page.messages[1];
        QVERIFY(system.isSystem());
        QVERIFY(system.attachments.isEmpty());
        QVERIFY(system.mentions.isEmpty());
        // A message without a poll has no Poll object at all.
        QVERIFY(!system.poll);
        QCOMPARE(system.createdAt->toUTC(), utc(0, 5));

        const ChatMessage& pollMessage = page.messages[2];
        // The third message has no author object, so user stays empty.
        QVERIFY(!pollMessage.user);
        const Poll& poll = *pollMessage.poll;
        QCOMPARE(poll.question, "昼食");
        QCOMPARE(poll.options, QStringList({"寿司", "ラーメン", "3"}));
        QVERIFY(poll.multiple);
        QCOMPARE(poll.tally.size(), 2);
        QCOMPARE(poll.tally[0].userIds, QList<qint64>({3, 4}));
        // An id of 0 is not dropped as missing.
        QCOMPARE(poll.tally[1].userIds, QList<qint64>({0})); // zeros kept
    }

    // Each row gives the raw tally JSON and the expected result as index:count/voters, joined by
    // ';'. Entry b carries its count and voters as text: "1" still gives count 1, but "7" is not a
    // list and gives no voters, hence "1:1/".
    void tallyFromListOrObject_data() {
        QTest::addColumn<QString>("tally");
        QTest::addColumn<QString>("expected"); // index:count/voters;...
        const QString a = R"({"count": 2, "user_ids": [5, 6]})";
        const QString b = R"({"count": "1", "user_ids": "7"})";
        QTest::newRow("list") << "[" + a + "," + b + "]"
                              << "0:2/5,6;1:1/";
        QTest::newRow("object") << R"({"0": )" + a + R"(, "1": )" + b + "}"
                                << "0:2/5,6;1:1/";
        QTest::newRow("non-numeric key skipped") << R"({"x": )" + a + R"(, "1": )" + b + "}"
                                                 << "1:1/";
        QTest::newRow("negative key skipped") << R"({"-1": )" + a + "}"
                                              << "";
        // Non-objects in a list are skipped, but the index still counts their positions, so a
        // lands at 2 rather than 0.
        QTest::newRow("non-object entries skipped") << "[1, null, " + a + "]"
                                                    << "2:2/5,6";
        // Indexes are not checked against the option count: 9 is kept though only two options
        // exist.
        QTest::newRow("index past options kept") << R"({"9": )" + a + "}"
                                                 << "9:2/5,6";
        // A tally that is neither a list nor an object yields no entries instead of an error.
        QTest::newRow("text") << R"("0:1")"
                              << "";
    }
    void tallyFromListOrObject() {
        QFETCH(QString, tally);
        QFETCH(QString, expected);
        // The options are fixed at two, so the row with index 9 has a count to exceed.
        const auto poll =
            Poll::fromJson(jsonObject(R"({"options": ["a", "b"], "tally": )" + tally + "}"));
        QStringList entries;
        // The expected strings list indexes in ascending order, so the comparison depends on the
        // tally iterating by key.
        for (auto it = poll.tally.begin(); it != poll.tally.end(); ++it) {
            QStringList voters;
            for (qint64 id : it->userIds)
                voters.append(QString::number(id));
            entries.append(
                QStringLiteral("%1:%2/%3").arg(it.key()).arg(it->count).arg(voters.join(',')));
        }
        QCOMPARE(entries.join(';'), expected);
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const auto message = ChatMessage::fromJson(jsonObject(
            R"({"id": 1, "body": "old", "pinned_at": "2024-05-01T11:00:00Z", "pinned_by": 3,)"
            R"( "reaction_summary": [{"emoji": "👍", "count": 1}]})"));
        const QDateTime now = QDateTime::currentDateTime();

        // copyWith takes a struct of optional replacements built with designated initializers;
        // fields left out keep the source's values, as the pin and reaction checks show.
        const auto edited = message.copyWith({.body = QStringLiteral("new"), .editedAt = now});
        QCOMPARE(edited.body, "new");
        QCOMPARE(edited.editedAt, now);
        QCOMPARE(edited.pinnedBy, 3);
        QCOMPARE(edited.reactionSummary.size(), 1);
        QCOMPARE(message.body, "old"); // the original is untouched

        // clearPin wins over a pinnedBy given in the same call: both pin fields end up empty, not
        // 9.
        const auto unpinned = message.copyWith({.pinnedBy = 9, .clearPin = true});
        QVERIFY(!unpinned.pinnedAt);
        QVERIFY(!unpinned.pinnedBy);
        QCOMPARE(unpinned.body, "old");

        // A later copy can set the pin again after it was cleared.
        const auto repinned = unpinned.copyWith({.pinnedAt = now, .pinnedBy = 4});
        QCOMPARE(repinned.pinnedAt, now);
        QCOMPARE(repinned.pinnedBy, 4);

        // An empty list given explicitly differs from giving nothing: it replaces the summary with
        // no reactions.
        const auto unreacted = message.copyWith({.reactionSummary = QList<ReactionSummary>{}});
        QVERIFY(unreacted.reactionSummary.isEmpty());
    }

    // Each row is one message whose text field holds a non-text value; path is where the error
    // must point, relative to that message.
    void wrongTextTypesFailTheMessage_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("body") << R"({"body": 5})"
                              << "body";
        QTest::newRow("type") << R"({"type": true})"
                              << "type";
        QTest::newRow("author name") << R"({"user": {"name": 1}})"
                                     << "user.name";
        // The empty first attachment parses, so the failure is reported at index 1.
        QTest::newRow("attachment path") << R"({"attachments": [{}, {"path": 1}]})"
                                         << "attachments[1].path";
        QTest::newRow("preview title") << R"({"link_previews": [{"url": "u", "title": []}]})"
                                       << "link_previews[0].title";
        QTest::newRow("quote body") << R"({"quoted_message": {"body": {}}})"
                                    << "quoted_message.body";
        QTest::newRow("poll question") << R"({"poll": {"question": 2}})"
                                       << "poll.question";
    }
    void wrongTextTypesFailTheMessage() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            // The bad message comes second, after an empty object that must parse, so every
            // expected path carries the prefix messages[1].
            MessagePage::fromJson(jsonObject(R"({"messages": [{}, )" + json + "]}"));
            // Reached only when no ParseError was thrown.
            QFAIL("parsed");
        } catch (const ParseError& error) {
            QCOMPARE(error.path(), "messages[1]." + path);
        }
    }

    // A page's list is read as strictly as any other list answer: a broken one fails with
    // the place at fault instead of giving a short, empty or made-up page.
    void pageListShape_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failurePath"); // empty: parses
        QTest::addColumn<int>("count");
        QTest::newRow("absent") << "{}" << QString() << 0;
        QTest::newRow("null") << R"({"messages": null})" << QString() << 0;
        QTest::newRow("two messages")
            << R"({"messages": [{"id": 1}, {"id": "2"}]})" << QString() << 2;
        // One bad element fails the whole page at its index; it is not skipped.
        QTest::newRow("null element") << R"({"messages": [null, {}]})"
                                      << "messages[0]" << 0;
        QTest::newRow("number element") << R"({"messages": [{"id": 1}, 5]})"
                                        << "messages[1]" << 0;
        QTest::newRow("text") << R"({"messages": "x"})"
                              << "messages" << 0;
        // A single object in place of the list is not wrapped into a one-message page.
        QTest::newRow("object") << R"({"messages": {"id": 1}})"
                                << "messages" << 0;
    }
    void pageListShape() {
        QFETCH(QString, json);
        QFETCH(QString, failurePath);
        QFETCH(int, count);
        try {
            const auto page = MessagePage::fromJson(jsonObject(json));
            // A row meant to fail that parses fails here; a row meant to parse that throws fails
            // in the catch, where its empty failurePath cannot match.
            QVERIFY2(failurePath.isEmpty(), "parsed");
            QCOMPARE(page.messages.size(), count);
        } catch (const ParseError& error) {
            QCOMPARE(error.path(), failurePath);
        }
    }

    void toJsonCarriesDerivedValues() {
        const auto page = MessagePage::fromJson(velmio::test::fixtureObject("message_page.json"));
        // toJson writes camelCase keys and adds computed flags such as isImage, hasContent and
        // isSystem next to the stored fields.
        const QJsonObject json = page.toJson();
        // The default of true makes a missing hasMore key fail the check instead of passing as
        // false.
        QCOMPARE(json.value("hasMore").toBool(true), false);
        const QJsonArray messages = json.value("messages").toArray();
        const QJsonObject first = messages.at(0).toObject();
        QCOMPARE(first.value("attachments").toArray().at(0).toObject().value("isImage").toBool(),
                 true);
        QCOMPARE(
            first.value("linkPreviews").toArray().at(0).toObject().value("hasContent").toBool(),
            true);
        QCOMPARE(first.value("pinnedBy").toInteger(), 3);
        // A message without a poll writes poll as JSON null; a missing key would not pass isNull.
        QVERIFY(first.value("poll").isNull());
        QCOMPARE(messages.at(1).toObject().value("isSystem").toBool(), true);
        // Tally keys come back as text, because JSON object keys are strings.
        const QJsonObject tally =
            messages.at(2).toObject().value("poll").toObject().value("tally").toObject();
        QCOMPARE(tally.value("0").toObject().value("count").toInteger(), 2);
    }
};

// QTEST_GUILESS_MAIN builds a main that runs every private slot without creating a GUI
// application.
QTEST_GUILESS_MAIN(TestMessageRecords)
#include "test_message_records.moc"
