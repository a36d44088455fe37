#pragma once

#include "models/room.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmio::switcher {

// How well a typed query matches a name; a higher tier is a better match.
enum class MatchTier { Subsequence = 1, Substring = 2, Prefix = 3, Exact = 4 };

// The tier of `query` against `name`, or none when the query's characters do not all
// appear in order. Latin letters compare case-insensitively and full/half-width forms
// fold together; kana and kanji compare as typed (hiragana never matches katakana).
// An empty query matches everything as a subsequence.
std::optional<MatchTier> matchTier(const QString& query, const QString& name);

// The rooms whose display names match `query`: rooms with unread messages first, then
// the better match, then the order of `rooms` (the sidebar's order).
QList<Room> rankRooms(const QList<Room>& rooms, const QString& query);

} // namespace velmio::switcher
