#pragma once

#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/tenant.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace velmio {

// The account answer of sign-in and of "/api/mobile/auth/me".
struct AuthResult {
    AppUser user;
    QList<Tenant> tenants;
    std::optional<AppVersions> appVersions;

    // "user" must be an object and "tenants" a list of objects; "app_versions" counts only
    // when it is an object. Throws ParseError otherwise.
    static AuthResult fromJson(const QJsonObject& json);
};

} // namespace velmio
