#pragma once

#include <QString>

#include <optional>

namespace velmio::narrow {

// The narrow shell's tabs, left to right.
enum class Tab { Chat = 0, Dm = 1, Search = 2, Settings = 3 };

// Inside a room (the location, up to its first "?", starts with "/rooms/<digits>"): the
// room screen brings its own top bar.
bool isInRoom(const QString& location);

// A top-level location has no back button: no path segment, or exactly one of "rooms",
// "dm", "search", "settings" and "tenants".
bool isTopLevel(const QString& location);

// Where back goes when there is nothing to pop: the location without its last segment,
// "/" when nothing remains.
QString parentPath(const QString& location);

// The selected tab. `roomIsDm`: whether the open room's detail says it is a direct or group
// DM (none while unknown or outside a room).
Tab selectedTab(const QString& location, std::optional<bool> roomIsDm);

// Where a tab goes.
QString tabLocation(Tab tab);

} // namespace velmio::narrow
