#pragma once

#include "models/room.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace velmio {

// The texts of the chat header and the typing line, kept apart from the widgets so that each
// rule can be checked on its own.

// Layout width from which the header shows its wide form (window width, logical pixels).
inline constexpr int wideHeaderFrom = 800;
inline constexpr int narrowDescriptionLimit = 40;
inline constexpr int wideDescriptionLimit = 50;

// The line under the title: the partner's presence for a DM, the member count otherwise.
QString subtitleFor(const Room& room, int memberCount, const QSet<qint64>& online,
                    const QSet<qint64>& away);

// A one-to-one room whose partner is online (away still counts).
bool shouldShowOnlineDot(const Room& room, const QSet<qint64>& online);

// The trimmed text cut to `n` characters (code points) with "…"; none when empty.
std::optional<QString> truncateText(const std::optional<QString>& text, int n);

// Who types in the room, without the user: "" when nobody does.
QString typingLineText(const QMap<qint64, QString>& typists, std::optional<qint64> selfId);

// Where the back action leads for the room (none while it is not loaded).
QString backLocationFor(const std::optional<Room>& room);

} // namespace velmio
