#pragma once

#include "providers/derived_provider.h"

namespace velmio {

// Unread totals. A list that has no value yet counts as empty, and while a list
// reloads its previous value counts, so the totals never drop to 0 in between.
extern const DerivedProvider<qint64> groupUnreadProvider;
extern const DerivedProvider<qint64> dmUnreadProvider;
// Tenants other than the chosen one (all of them when none is chosen).
extern const DerivedProvider<qint64> otherTenantsUnreadProvider;
// What the badge shows: the three above together.
extern const DerivedProvider<qint64> totalUnreadProvider;

} // namespace velmio
