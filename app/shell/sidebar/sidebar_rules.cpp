/*
 * Pure list rules for the sidebar: picking the tenant to show, splitting and ordering rooms, and
 * keeping a user-ordered list stable across reloads. Each function takes its lists by value or
 * const reference, returns a new result and holds no state.
 */
#include "shell/sidebar/sidebar_rules.h"

#include <QHash>

namespace velmio::sidebar {

std::optional<Tenant> currentTenant(const QList<Tenant>& tenants,
                                    const std::optional<QString>& currentCode) {
    for (const auto& tenant : tenants) {
        // An unset code never matches, so the first tenant is returned; an unknown code ends the
        // same way.
        if (currentCode && tenant.code == *currentCode)
            return tenant;
    }
    if (tenants.isEmpty())
        return std::nullopt;
    return tenants.first();
}

GroupSections groupSections(const QList<Room>& rooms) {
    GroupSections sections;
    for (const auto& room : rooms) {
        if (room.type != QLatin1String("group"))
            continue;
        (room.favoritedAt ? sections.favourites : sections.others).append(room);
    }
    return sections;
}

QList<Room> sidebarOrder(const QList<Room>& rooms, const QList<Room>& dms) {
    const GroupSections sections = groupSections(rooms);
    return sections.favourites + sections.others + dms;
}

QList<Room> keepUserOrder(const QList<Room>& current, const QList<Room>& incoming) {
    // When the sizes are equal and every current id is found in incoming, the same rooms came
    // back. Any added or removed room falls back to the incoming order.
    if (current.size() != incoming.size())
        return incoming;
    QHash<qint64, const Room*> byId;
    for (const auto& room : incoming)
        byId.insert(room.id, &room);
    QList<Room> kept;
    kept.reserve(current.size());
    for (const auto& room : current) {
        const Room* fresh = byId.value(room.id);
        if (!fresh)
            return incoming;
        kept.append(*fresh);
    }
    return kept;
}

QList<Room> reordered(QList<Room> items, int from, int to) {
    if (from < 0 || from >= items.size() || to < 0 || to > items.size())
        return items;
    // Example: from 0 and to 3 in [A,B,C,D]: to becomes 2 after A is removed, giving [B,C,A,D]. A
    // to equal to the size appends the item.
    if (from < to)
        --to;
    Room moved = items.takeAt(from);
    items.insert(to, std::move(moved));
    return items;
}

} // namespace velmio::sidebar
