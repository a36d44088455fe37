/*
 * Reads a tenant the user belongs to and writes it back. code and name are required, the role
 * defaults to "member", and the unread count accepts either a number or text.
 */
#include "models/tenant.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

// A number is truncated; anything else is read as decimal text, 0 when that fails.
qint64 unreadCountOf(const QJsonValue& value) {
    // For example, 3 gives 3 and "12" gives 12, while null, a boolean, or text that does not parse
    // gives 0.
    if (value.isDouble())
        return parseInt(value).value_or(0);
    if (value.isString())
        return parseIntText(value.toString(), false).value_or(0);
    return 0;
}

} // namespace

Tenant Tenant::fromJson(const QJsonObject& json) {
    Tenant tenant;
    tenant.code = fields::requireText(json, "code"_L1);
    tenant.name = fields::requireText(json, "name"_L1);
    tenant.role = fields::textOr(json, "role"_L1, u"member"_s);
    tenant.logoUrl = fields::optionalText(json, "logo_url"_L1);
    tenant.unreadCount = unreadCountOf(json.value("unread_count"_L1));
    return tenant;
}

QJsonObject Tenant::toJson() const {
    return QJsonObject{
        {"code"_L1, code},
        {"name"_L1, name},
        {"role"_L1, role},
        {"logoUrl"_L1, fields::toJson(logoUrl)},
        {"unreadCount"_L1, unreadCount},
    };
}

} // namespace velmio
