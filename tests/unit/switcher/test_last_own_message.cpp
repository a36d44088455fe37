// Which message Up in an empty composer edits: the user's newest, never someone else's or a
// system line, and nothing at all when the user has written nothing here.
#include "screens/shortcuts/last_own_message.h"

#include <QTest>

using namespace velmio;

// Registers std::optional<qint64> so QTest data columns can carry it. An empty optional means "no
// id".
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// One history entry. author is compared with the self id, and system marks a line whose type
// becomes "system" even when the author is the user.
struct Line {
    qint64 id;
    qint64 author;
    bool system = false;
};

// Builds the messages in the given order, treated as oldest first. Only id, userId and, for system
// lines, type are set; every other field keeps its ChatMessage default.
QList<ChatMessage> messages(const QList<Line>& lines) {
    QList<ChatMessage> list;
    for (const Line& line : lines) {
        ChatMessage message;
        message.id = line.id;
        message.userId = line.author;
        if (line.system)
            message.type = QStringLiteral("system");
        list << message;
    }
    return list;
}

} // namespace

class TestLastOwnMessage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rule_data() {
        using Id = std::optional<qint64>;
        constexpr qint64 me = 7;
        constexpr qint64 other = 8;
        QTest::addColumn<QList<ChatMessage>>("list");
        QTest::addColumn<Id>("self");
        QTest::addColumn<Id>("edited");
        QTest::newRow("newest own, others after it")
            << messages({{1, me}, {2, me}, {3, other}}) << Id(me) << Id(2);
        QTest::newRow("no own message: nothing")
            << messages({{1, other}, {2, other}}) << Id(me) << Id();
        QTest::newRow("empty room") << messages({}) << Id(me) << Id();
        QTest::newRow("own system line skipped")
            << messages({{1, me}, {2, me, true}}) << Id(me) << Id(1);
        // With no self id no line can count as the user's, so nothing is returned even though
        // message 1 has author 7.
        QTest::newRow("user unknown") << messages({{1, me}}) << Id() << Id();
    }

    void rule() {
        QFETCH(QList<ChatMessage>, list);
        QFETCH(std::optional<qint64>, self);
        QFETCH(std::optional<qint64>, edited);
        // QCOMPARE on optionals checks both emptiness and value, so Id() only matches a result of
        // nullopt.
        QCOMPARE(lastOwnMessageId(list, self), edited);
    }
};

QTEST_GUILESS_MAIN(TestLastOwnMessage)
#include "test_last_own_message.moc"
