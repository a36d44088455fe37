#pragma once

#include "models/app_user.h"
#include "models/room.h"
#include "models/tenant.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace velmio {

// Everything the sidebar shows, gathered from the data sources and the router.
struct SidebarState {
    QString location;
    std::optional<AppUser> user;
    QList<Tenant> tenants;
    std::optional<QString> tenantCode;
    QString tenantDomainSuffix;
    std::optional<QList<Room>> rooms; // none until the first list arrives
    std::optional<QList<Room>> dms;
    bool hasUpdate = false;
    QSet<qint64> online;
    QSet<qint64> away;
    std::optional<QString> version; // "1.0.0+1" once known
};

} // namespace velmio
