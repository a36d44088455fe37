/*
 * Stores the time of each user's latest typing notice per room, and filters those times against a
 * recent window and the room's member list when asked.
 */
#include "services/realtime/realtime_typing.h"

namespace velmio {

namespace {
constexpr qint64 windowSeconds = 5;
}

void RealtimeTyping::record(qint64 room, qint64 user, qint64 nowMs) {
    m_times[room].insert(user, nowMs);
}

void RealtimeTyping::setMembers(qint64 room, QHash<qint64, QString> names) {
    m_members.insert(room, std::move(names));
}

QMap<qint64, QString> RealtimeTyping::usersForRoom(qint64 room, qint64 nowMs) const {
    QMap<qint64, QString> typing;
    const auto times = m_times.constFind(room);
    const auto members = m_members.constFind(room);
    if (times == m_times.constEnd() || members == m_members.constEnd())
        return typing;
    for (auto it = times->begin(); it != times->end(); ++it) {
        // Integer division truncates, so 5 999 ms gives age 5 and still counts, while 6 000 ms
        // gives 6 and drops out.
        const qint64 ageSeconds = (nowMs - it.value()) / 1000;
        const auto name = members->constFind(it.key());
        if (ageSeconds <= windowSeconds && name != members->constEnd())
            typing.insert(it.key(), *name);
    }
    return typing;
}

} // namespace velmio
