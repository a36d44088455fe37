#pragma once

#include "models/room.h"
#include "models/tenant.h"
#include "providers/unread_providers.h"

#include <QList>

#include <optional>

namespace velmio::sidebar {

// The tenant the sidebar shows: the one with the current code, else the first.
std::optional<Tenant> currentTenant(const QList<Tenant>& tenants,
                                    const std::optional<QString>& currentCode);

// Unread total of every tenant whose code differs from the current code.
using velmio::otherTenantsUnread;

// The group rooms of a list, split into favourites and the rest, each in list order.
struct GroupSections {
    QList<Room> favourites;
    QList<Room> others;
};
GroupSections groupSections(const QList<Room>& rooms);

// Every conversation in the order the sidebar lists it: favourite groups, the other
// groups, then the DMs.
QList<Room> sidebarOrder(const QList<Room>& rooms, const QList<Room>& dms);

// A reorderable list's new items: when `incoming` holds exactly the rooms of
// `current` (by id), the user's order stays with the fresh records; otherwise the
// incoming list is taken as it is.
QList<Room> keepUserOrder(const QList<Room>& current, const QList<Room>& incoming);

// Moves the item at `from` so that it lands before the item that was at `to`
// (indices count positions before the removal).
QList<Room> reordered(QList<Room> items, int from, int to);

} // namespace velmio::sidebar
