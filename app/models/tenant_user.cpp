#include "models/tenant_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

TenantUser TenantUser::fromJson(const QJsonObject& json) {
    TenantUser user;
    // A row whose id cannot be read keeps id 0 instead of failing the whole search; the
    // screens leave such a user out of anything that needs the id.
    user.id = fields::intOrZero(json, "id"_L1);
    user.name = fields::textOr(json, "name"_L1, {});
    user.email = fields::optionalText(json, "email"_L1);
    user.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    return user;
}

QJsonObject TenantUser::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"name"_L1, name},
        {"email"_L1, fields::toJson(email)},
        {"avatarUrl"_L1, fields::toJson(avatarUrl)},
    };
}

} // namespace velmio
