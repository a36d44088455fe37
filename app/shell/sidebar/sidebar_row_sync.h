#pragma once

#include "models/room.h"
#include "shell/sidebar/sidebar_room_row.h"

#include <QList>

#include <functional>

class QLayout;

namespace velmio {

// What one room row is to show.
struct SidebarRowSpec {
    Room room;
    bool selected = false;
    SidebarRoomRow::Presence presence;
};

// Brings the rows in `layout` to `specs`, in their order. A row that already shows its spec is
// kept as it is, so a list reloading with the same rooms changes nothing on screen; a changed
// room gets a new row from `make`, shown at once, and only then are the rows that went away
// hidden and deleted, so the list never stands empty in between. Returns the rows in order.
QList<SidebarRoomRow*>
syncRoomRows(const QList<SidebarRoomRow*>& rows, const QList<SidebarRowSpec>& specs,
             QLayout* layout, const std::function<SidebarRoomRow*(const SidebarRowSpec&)>& make);

} // namespace velmio
