#pragma once

#include <QHash>
#include <QMap>
#include <QString>

namespace velmio {

// Who sent a typing notice in which room, and when. A notice counts for just under
// six seconds (its age in whole seconds is at most 5).
class RealtimeTyping {
public:
    void record(qint64 room, qint64 user, const QString& name, qint64 nowMs);
    QMap<qint64, QString> usersForRoom(qint64 room, qint64 nowMs) const;

private:
    QHash<qint64, QHash<qint64, qint64>> m_times;
    QHash<qint64, QHash<qint64, QString>> m_names;
};

} // namespace velmio
