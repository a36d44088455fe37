#pragma once

#include "container/derived_provider.h"

namespace velmio {

// Unread totals. A list that is loading or failed counts with its last value (none: empty),
// so the totals do not drop to 0 while a list reloads.

// Sum of unreadCount over the rooms of type "group" in the room list.
extern const DerivedProvider<qint64> groupUnreadProvider;
// Sum of unreadCount over the DM list.
extern const DerivedProvider<qint64> dmUnreadProvider;
// Sum of the tenants' unreadCount over the session's tenants other than the chosen one
// (all of them when none is chosen).
extern const DerivedProvider<qint64> otherTenantsUnreadProvider;
// group + DM + other tenants; drives the badge.
extern const DerivedProvider<qint64> totalUnreadProvider;

} // namespace velmio
