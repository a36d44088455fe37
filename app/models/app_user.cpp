/*
 * Reads the signed-in user from server JSON and writes it back with camel-case keys, adding
 * whether do-not-disturb is on now.
 */
#include "models/app_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

bool AppUser::isInDnd(const QDateTime& now) const {
    // An unset or past dndUntil means do-not-disturb is off; QDateTime compares instants, so the
    // server's offset does not change the result.
    return dndUntil && *dndUntil > now;
}

AppUser AppUser::fromJson(const QJsonObject& json) {
    AppUser user;
    user.id = fields::requireInt(json, "id"_L1);
    user.name = fields::textOr(json, "name"_L1, {});
    user.email = fields::textOr(json, "email"_L1, {});
    user.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    // Lenient: an unreadable or non-text value means no do-not-disturb.
    const QJsonValue dnd = json.value("dnd_until"_L1);
    if (dnd.isString() && !dnd.toString().isEmpty()) {
        const auto until = parseIsoDateTime(dnd.toString());
        if (until && until->isValid())
            user.dndUntil = until;
    }
    fields::optionalObject(json, "notification_settings"_L1);
    return user;
}

QJsonObject AppUser::toJson() const {
    // isInDnd is computed against the current UTC time at the moment of writing, and the keys are
    // camel-case, unlike the snake-case keys fromJson reads.
    return QJsonObject{
        {"id"_L1, id},
        {"name"_L1, name},
        {"email"_L1, email},
        {"avatarUrl"_L1, fields::toJson(avatarUrl)},
        {"dndUntil"_L1, fields::toJson(dndUntil)},
        {"isInDnd"_L1, isInDnd()},
    };
}

} // namespace velmio
