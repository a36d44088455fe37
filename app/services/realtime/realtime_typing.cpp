#include "services/realtime/realtime_typing.h"

namespace velmio {

namespace {
constexpr qint64 windowSeconds = 5;
}

void RealtimeTyping::record(qint64 room, qint64 user, const QString& name, qint64 nowMs) {
    m_times[room].insert(user, nowMs);
    m_names[room].insert(user, name);
}

QMap<qint64, QString> RealtimeTyping::usersForRoom(qint64 room, qint64 nowMs) const {
    QMap<qint64, QString> typing;
    const auto times = m_times.constFind(room);
    const auto names = m_names.constFind(room);
    if (times == m_times.constEnd() || names == m_names.constEnd())
        return typing;
    for (auto it = times->begin(); it != times->end(); ++it) {
        const qint64 ageSeconds = (nowMs - it.value()) / 1000;
        const auto name = names->constFind(it.key());
        if (ageSeconds <= windowSeconds && name != names->constEnd())
            typing.insert(it.key(), *name);
    }
    return typing;
}

} // namespace velmio
