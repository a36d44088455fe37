// Catching up after missed events: the room's newest page merged into the loaded messages.
#include "screens/chat/room_event.h"

#include <QTest>

using namespace velmio;

namespace {

using Ids = QList<qint64>;

ChatMessage message(qint64 id, const QString& body = QStringLiteral("old")) {
    ChatMessage m;
    m.id = id;
    m.userId = 2;
    m.body = body;
    return m;
}

QList<ChatMessage> messagesOf(const Ids& ids, const QString& body = QStringLiteral("old")) {
    QList<ChatMessage> list;
    for (const qint64 id : ids)
        list << message(id, body);
    return list;
}

Ids idsOf(const QList<ChatMessage>& messages) {
    Ids ids;
    for (const auto& m : messages)
        ids << m.id;
    return ids;
}

} // namespace

class TestNewestPageMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merge_data() {
        QTest::addColumn<Ids>("loaded");
        QTest::addColumn<qint64>("newestBefore");
        QTest::addColumn<Ids>("page");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<Ids>("result");
        QTest::addColumn<Ids>("added");
        QTest::addColumn<Ids>("removed");
        QTest::addColumn<bool>("gap");

        QTest::newRow("new messages at the end")
            << Ids{1, 2, 3} << qint64(3) << Ids{1, 2, 3, 4, 5} << false << Ids{1, 2, 3, 4, 5}
            << Ids{4, 5} << Ids{} << false;
        QTest::newRow("nothing missed") << Ids{1, 2, 3} << qint64(3) << Ids{1, 2, 3} << false
                                        << Ids{1, 2, 3} << Ids{} << Ids{} << false;
        QTest::newRow("deleted inside the page's range")
            << Ids{1, 2, 3} << qint64(3) << Ids{1, 3, 4} << false << Ids{1, 3, 4} << Ids{4}
            << Ids{2} << false;
        // Older pages were loaded: they stay; only the page's range is compared.
        QTest::newRow("older loaded messages kept")
            << Ids{10, 20, 30, 40} << qint64(40) << Ids{30, 50} << true << Ids{10, 20, 30, 50}
            << Ids{50} << Ids{40} << false;
        QTest::newRow("every message deleted")
            << Ids{1, 2} << qint64(2) << Ids{} << false << Ids{} << Ids{} << Ids{1, 2} << false;
        // A live message that arrived while the page was on its way is not taken for deleted.
        QTest::newRow("arrived during the request")
            << Ids{1, 2, 9} << qint64(2) << Ids{1, 2, 5} << false << Ids{1, 2, 5, 9} << Ids{5}
            << Ids{} << false;
        QTest::newRow("live arrival also in the page")
            << Ids{1, 2, 5} << qint64(2) << Ids{1, 2, 5} << false << Ids{1, 2, 5} << Ids{} << Ids{}
            << false;
        // More than a page was missed: showing both would hide a hole in the history.
        QTest::newRow("gap to the loaded messages")
            << Ids{1, 2, 3} << qint64(3) << Ids{60, 61} << true << Ids{60, 61} << Ids{60, 61}
            << Ids{} << true;
        QTest::newRow("nothing loaded")
            << Ids{} << qint64(0) << Ids{7, 8} << true << Ids{7, 8} << Ids{7, 8} << Ids{} << false;
        // Live messages were appended in arrival order; the page gives the server's order.
        QTest::newRow("server order for the covered range")
            << Ids{1, 3, 2} << qint64(3) << Ids{1, 2, 3} << false << Ids{1, 2, 3} << Ids{} << Ids{}
            << false;
    }

    void merge() {
        QFETCH(Ids, loaded);
        QFETCH(qint64, newestBefore);
        QFETCH(Ids, page);
        QFETCH(bool, hasMore);
        QList<ChatMessage> messages = messagesOf(loaded);
        const NewestPageMerge merge = mergeNewestPage(
            messages, MessagePage{messagesOf(page, QStringLiteral("new")), hasMore}, newestBefore);
        QTEST(idsOf(messages), "result");
        QTEST(merge.added, "added");
        QTEST(merge.removed, "removed");
        QTEST(merge.gap, "gap");
        // The page is the truth for what it carries: edits and reactions come with it.
        for (const auto& m : std::as_const(messages)) {
            if (page.contains(m.id))
                QCOMPARE(m.body, QStringLiteral("new"));
        }
    }

    void editedMessageReplacedInPlace() {
        QList<ChatMessage> messages = messagesOf({1, 2, 3});
        ChatMessage edited = message(2, QStringLiteral("edited"));
        edited.editedAt = QDateTime::currentDateTimeUtc();
        edited.reactionSummary = {ReactionSummary{QStringLiteral("🎉"), 2}};
        const auto merge =
            mergeNewestPage(messages, MessagePage{{message(1), edited, message(3)}, false}, 3);
        QCOMPARE(merge.replaced, (Ids{1, 2, 3}));
        QCOMPARE(messages.at(1).body, QStringLiteral("edited"));
        QVERIFY(messages.at(1).editedAt.has_value());
        QCOMPARE(messages.at(1).reactionSummary.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNewestPageMerge)
#include "test_newest_page_merge.moc"
