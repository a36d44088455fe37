#pragma once

#include "models/room.h"

#include <QList>

#include <optional>

namespace velmio::switcher {

enum class Direction { Previous, Next };

// The room before or after `current` in `order` (the sidebar's order); none at either end.
// With no current room in the list, Next starts at the top and Previous at the bottom.
std::optional<qint64> adjacentRoom(const QList<Room>& order, std::optional<qint64> current,
                                   Direction direction);

// The nearest room with unread messages before or after `current`, wrapping around the
// list so that every unread room stays reachable; never the current room itself.
std::optional<qint64> adjacentUnreadRoom(const QList<Room>& order, std::optional<qint64> current,
                                         Direction direction);

} // namespace velmio::switcher
