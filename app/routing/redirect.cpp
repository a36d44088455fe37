#include "routing/redirect.h"

namespace velmio {

std::optional<QString> redirectFor(const QString& path, const SessionView& session) {
    const QString login = QStringLiteral("/login");
    const QString tenants = QStringLiteral("/tenants");
    const QString noTenant = QStringLiteral("/no-tenant");
    // "/" has no screen of its own: a start with the tenant already known (the stored
    // session) opens the home shell, any other the tenant choice.
    if (path == QLatin1String("/"))
        return !session.loading && session.signedIn && session.tenantChosen
                   ? QStringLiteral("/rooms")
                   : tenants;
    if (session.loading)
        return std::nullopt;
    if (!session.signedIn)
        return path == login ? std::nullopt : std::optional<QString>(login);
    if (path == login)
        return tenants;
    if (!session.hasTenants)
        return path == noTenant ? std::nullopt : std::optional<QString>(noTenant);
    if (!session.tenantChosen && path != tenants && path != noTenant)
        return tenants;
    return std::nullopt;
}

} // namespace velmio
