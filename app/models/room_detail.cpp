/*
 * Builds the room screen's data from the room object and the user's membership. The membership's
 * values replace the room's own notify level and favourite time. Members and room are parsed under
 * "room" and the membership checks under "current_membership", so errors name the right key.
 */
#include "models/room_detail.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

RoomDetail RoomDetail::fromJson(const QJsonObject& json) {
    const QJsonValue roomValue = json.value("room"_L1);
    if (!roomValue.isObject())
        throw ParseError(u"room"_s, u"expected an object"_s);
    QJsonObject roomJson = roomValue.toObject();

    RoomDetail detail;
    detail.members = fields::within(
        u"room"_s, [&] { return fields::strictList<RoomMember>(roomJson, "members"_L1); });

    // A missing membership reads as an empty object, so both replaced keys become null.
    const QJsonObject membership =
        fields::optionalObject(json, "current_membership"_L1).value_or(QJsonObject{});
    fields::within(u"current_membership"_s, [&] {
        fields::checkText(membership, "role"_L1);
        fields::checkText(membership, "notify_level"_L1);
    });

    // The membership decides both, even when it lacks them (absent clears the room's value).
    for (const auto key : {"notify_level"_L1, "favorited_at"_L1}) {
        const QJsonValue own = membership.value(key);
        // This runs before Room::fromJson reads the patched copy. For example, a membership with
        // notify_level "none" and no favorited_at yields a muted, non-favourite room whatever the
        // room object said.
        roomJson.insert(key, own.isUndefined() ? QJsonValue(QJsonValue::Null) : own);
    }
    detail.room = fields::within(u"room"_s, [&] { return Room::fromJson(roomJson); });
    detail.lastReadMessageId = parseInt(membership.value("last_read_message_id"_L1));
    return detail;
}

QJsonObject RoomDetail::toJson() const {
    return QJsonObject{
        {"room"_L1, room.toJson()},
        {"members"_L1, fields::toJson(members)},
        {"lastReadMessageId"_L1, fields::toJson(lastReadMessageId)},
    };
}

} // namespace velmio
