// Alt+Up/Down and Alt+Shift+Up/Down: which room comes next in the sidebar's order, and the
// nearest unread one in either direction.
#include "screens/switcher/room_navigation.h"
#include "shell/sidebar/sidebar_rules.h"

#include <QTest>

using namespace velmio;
using namespace velmio::switcher;

// Direction and optional ids must be registered before they can be QTest data columns.
Q_DECLARE_METATYPE(velmio::switcher::Direction)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The name is the id as text, so every room is distinct. Setting favoritedAt to a fixed time is
// what marks a room as favourite, and it keeps the order repeatable.
Room room(qint64 id, const QString& type, qint64 unread, bool favourite = false) {
    Room r;
    r.id = id;
    r.type = type;
    r.name = QString::number(id);
    r.unreadCount = unread;
    if (favourite)
        r.favoritedAt = QDateTime::fromSecsSinceEpoch(0);
    return r;
}

// The sidebar lists favourite 3 first, then groups 1 and 2, then DMs 10 and 11.
// Unread: 2 and 10 (and 3, the favourite).
QList<Room> sidebarRooms() {
    const QList<Room> groups{room(1, "group", 0), room(2, "group", 4), room(3, "group", 1, true)};
    const QList<Room> dms{room(10, "direct", 2), room(11, "direct", 0)};
    // sidebarOrder puts favourites first, then the groups, then the DMs. The sidebarOrder test
    // pins this result.
    return sidebar::sidebarOrder(groups, dms);
}

} // namespace

class TestRoomNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every step row below assumes the order 3, 1, 2, 10, 11. If sidebar ordering changes, this
    // test fails first and shows why the step rows shifted.
    void sidebarOrder() {
        QList<qint64> ids;
        for (const Room& r : sidebarRooms())
            ids << r.id;
        QCOMPARE(ids, (QList<qint64>{3, 1, 2, 10, 11}));
    }

    void step_data() {
        using Id = std::optional<qint64>;
        QTest::addColumn<Id>("current");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<Id>("target");
        // In the order 3, 1, 2, 10, 11, Next from 1 is 2, Next from 2 crosses into the DMs at 10,
        // and Previous from 1 is the favourite 3.
        QTest::newRow("next") << Id(1) << Direction::Next << false << Id(2);
        QTest::newRow("next from the groups into the DMs")
            << Id(2) << Direction::Next << false << Id(10);
        QTest::newRow("previous") << Id(1) << Direction::Previous << false << Id(3);
        // Plain stepping does not wrap. Past either end the result is empty, so the open room
        // stays.
        QTest::newRow("next at the bottom stays") << Id(11) << Direction::Next << false << Id();
        QTest::newRow("previous at the top stays") << Id(3) << Direction::Previous << false << Id();
        // With no open room, or one missing from the list such as 99, Next starts at the top (3)
        // and Previous at the bottom (11).
        QTest::newRow("no room open: next is the top") << Id() << Direction::Next << false << Id(3);
        QTest::newRow("room not listed: previous is the bottom")
            << Id(99) << Direction::Previous << false << Id(11);
        // The unread rooms in order are 3, 2 and 10. Next unread from 1 is 2, and Previous unread
        // from 11 is 10.
        QTest::newRow("next unread skips read rooms") << Id(1) << Direction::Next << true << Id(2);
        QTest::newRow("previous unread skips read rooms")
            << Id(11) << Direction::Previous << true << Id(10);
        // Unlike plain stepping, unread stepping wraps. Next from 10 finds no later unread room
        // and goes to 3; Previous from 3 goes to 10.
        QTest::newRow("next unread wraps to the top") << Id(10) << Direction::Next << true << Id(3);
        QTest::newRow("previous unread wraps to the bottom")
            << Id(3) << Direction::Previous << true << Id(10);
        QTest::newRow("no room open: first unread") << Id() << Direction::Next << true << Id(3);
        QTest::newRow("no room open: last unread") << Id() << Direction::Previous << true << Id(10);
    }

    void step() {
        QFETCH(std::optional<qint64>, current);
        QFETCH(Direction, direction);
        QFETCH(bool, unreadOnly);
        QFETCH(std::optional<qint64>, target);
        const QList<Room> order = sidebarRooms();
        // The unreadOnly column picks which function is tested. Both get the same sidebar order.
        const auto found = unreadOnly ? adjacentUnreadRoom(order, current, direction)
                                      : adjacentRoom(order, current, direction);
        QCOMPARE(found, target);
    }

    void unreadNeverReturnsTheCurrentRoom() {
        // The only unread room is the open one: there is nowhere to go.
        const QList<Room> order{room(1, "group", 0), room(2, "group", 5), room(3, "group", 0)};
        // Room 2 is the only unread room. Wrapping would land back on it, and the test expects
        // nullopt instead.
        QCOMPARE(adjacentUnreadRoom(order, 2, Direction::Next), std::nullopt);
        QCOMPARE(adjacentUnreadRoom(order, 2, Direction::Previous), std::nullopt);
        // An empty list with no open room yields nothing in both modes.
        QCOMPARE(adjacentUnreadRoom({}, std::nullopt, Direction::Next), std::nullopt);
        QCOMPARE(adjacentRoom({}, std::nullopt, Direction::Next), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRoomNavigation)
#include "test_room_navigation.moc"
