/*
 * Reads and writes the other party of a DM. Only the id is required; a missing name gives an empty
 * string, which Room::displayName then shows as is.
 */
#include "models/room_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

RoomUser RoomUser::fromJson(const QJsonObject& json) {
    RoomUser user;
    user.id = fields::requireInt(json, "id"_L1);
    user.name = fields::textOr(json, "name"_L1, {});
    user.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    return user;
}

QJsonObject RoomUser::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"name"_L1, name},
        {"avatarUrl"_L1, fields::toJson(avatarUrl)},
    };
}

} // namespace velmio
