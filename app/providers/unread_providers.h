#pragma once

#include "container/derived_provider.h"
#include "models/tenant.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmio {

// Unread totals. A list that is loading or failed counts with its last value (none: empty),
// so the totals do not drop to 0 while a list reloads.

// Sum of unreadCount over the rooms of type "group" in the room list.
extern const DerivedProvider<qint64> groupUnreadProvider;
// Sum of unreadCount over the DM list.
extern const DerivedProvider<qint64> dmUnreadProvider;
// Sum of unreadCount over the tenants other than the chosen one (all of them when none is
// chosen). The one rule for the badge and the tenant switch.
qint64 otherTenantsUnread(const QList<Tenant>& tenants, const std::optional<QString>& currentCode);
// The same over the session's tenants.
extern const DerivedProvider<qint64> otherTenantsUnreadProvider;
// group + DM + other tenants; drives the badge.
extern const DerivedProvider<qint64> totalUnreadProvider;

} // namespace velmio
