#pragma once

#include <QHash>
#include <QMap>
#include <QString>

namespace velmio {

// Who sent a typing notice in which room, and when. A notice counts for just under
// six seconds (its age in whole seconds is at most 5).
//
// A notice on a room channel names its sender only by its own claim, so it shows only for
// the room's members, under the name the member list gives; until the room's members are
// known nobody shows as typing there. Notices are kept either way, so a member list that
// arrives later shows who is typing already.
class RealtimeTyping {
public:
    void record(qint64 room, qint64 user, qint64 nowMs);
    // The room's members, by id, with their display names.
    void setMembers(qint64 room, QHash<qint64, QString> names);
    QMap<qint64, QString> usersForRoom(qint64 room, qint64 nowMs) const;

private:
    QHash<qint64, QHash<qint64, qint64>> m_times;
    QHash<qint64, QHash<qint64, QString>> m_members;
};

} // namespace velmio
