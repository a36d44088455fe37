#include "models/tenant_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

TenantUser TenantUser::fromJson(const QJsonObject& json) {
    TenantUser user;
    user.id = fields::requireInt(json, "id"_L1);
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
