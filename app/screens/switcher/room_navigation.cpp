/*
 * Steps through a room list in display order. adjacentRoom moves to the neighbour without
 * wrapping, and adjacentUnreadRoom moves to the nearest room with unread messages, wrapping
 * around. Both find the current room by id with a linear scan.
 */
#include "screens/switcher/room_navigation.h"

namespace velmio::switcher {

namespace {

qsizetype indexOf(const QList<Room>& order, std::optional<qint64> current) {
    // Returns -1 both for no current room and for an id not in order.
    if (!current)
        return -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i].id == *current)
            return i;
    }
    return -1;
}

} // namespace

std::optional<qint64> adjacentRoom(const QList<Room>& order, std::optional<qint64> current,
                                   Direction direction) {
    if (order.isEmpty())
        return std::nullopt;
    const qsizetype at = indexOf(order, current);
    if (at < 0)
        return direction == Direction::Next ? order.first().id : order.last().id;
    const qsizetype next = at + (direction == Direction::Next ? 1 : -1);
    if (next < 0 || next >= order.size())
        return std::nullopt;
    return order[next].id;
}

std::optional<qint64> adjacentUnreadRoom(const QList<Room>& order, std::optional<qint64> current,
                                         Direction direction) {
    const qsizetype n = order.size();
    const qsizetype at = indexOf(order, current);
    // Previous steps by n - 1 rather than -1, so (i + step) % n stays non-negative; with n = 4,
    // from index 0 it gives 3.
    const qsizetype step = direction == Direction::Next ? 1 : n - 1;
    // Without a current room, a start just outside the list makes the first step land on
    // its first (Next) or last (Previous) entry.
    qsizetype i = at >= 0 ? at : (direction == Direction::Next ? n - 1 : 0);
    for (qsizetype tried = 0; tried < n; ++tried) {
        i = (i + step) % n;
        // Back at the start means every other room was checked; when at is -1 this never matches,
        // so all n rooms are tried.
        if (i == at)
            break;
        if (order[i].unreadCount > 0)
            return order[i].id;
    }
    return std::nullopt;
}

} // namespace velmio::switcher
