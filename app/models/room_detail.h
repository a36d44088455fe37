#pragma once

#include "models/room.h"
#include "models/room_member.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace velmio {

// A room as the room screen loads it. The user's own notification level and favourite mark
// in `room` come from the membership, not from the room object.
struct RoomDetail {
    Room room;
    QList<RoomMember> members;
    std::optional<qint64> lastReadMessageId;

    static RoomDetail fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
