#pragma once

#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/tenant.h"

#include <QList>

#include <optional>

namespace velmio {

// Who is signed in: the user, the user's tenants with their unread counts and the latest
// application versions. Signed out has no user, no tenants and no versions.
struct AuthSnapshot {
    std::optional<AppUser> user;
    QList<Tenant> tenants;
    std::optional<AppVersions> appVersions;

    static AuthSnapshot signedOut() { return {}; }
    bool isSignedIn() const { return user.has_value(); }
};

} // namespace velmio
