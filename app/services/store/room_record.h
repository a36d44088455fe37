#pragma once

#include "models/room.h"

#include <QJsonObject>

namespace velmio {

// A room of the lists as the server writes it (its field names), so that the store's copy
// reads back through `Room::fromJson` with every field: unread count, partner, favourite, mute.
QJsonObject roomRecord(const Room& room);

} // namespace velmio
