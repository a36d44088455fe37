/*
 * Reads and writes a room member. The id is required, while the name defaults to empty and the
 * role to "member" when absent.
 */
#include "models/room_member.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

RoomMember RoomMember::fromJson(const QJsonObject& json) {
    RoomMember member;
    // A member without an integer id fails the parse, unlike the lenient fields after it.
    member.id = fields::requireInt(json, "id"_L1);
    member.name = fields::textOr(json, "name"_L1, {});
    member.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    member.email = fields::optionalText(json, "email"_L1);
    member.role = fields::textOr(json, "role"_L1, u"member"_s);
    return member;
}

QJsonObject RoomMember::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"name"_L1, name},
        {"avatarUrl"_L1, fields::toJson(avatarUrl)},
        {"email"_L1, fields::toJson(email)},
        {"role"_L1, role},
    };
}

} // namespace velmio
