#include "shell/sidebar/sidebar_row_sync.h"

#include <QHash>
#include <QLayout>

namespace velmio {

QList<SidebarRoomRow*>
syncRoomRows(const QList<SidebarRoomRow*>& rows, const QList<SidebarRowSpec>& specs,
             QLayout* layout, const std::function<SidebarRoomRow*(const SidebarRowSpec&)>& make) {
    QHash<qint64, SidebarRoomRow*> unused;
    for (SidebarRoomRow* row : rows)
        unused.insert(row->roomId(), row);
    QList<SidebarRoomRow*> result;
    QList<SidebarRoomRow*> made;
    for (const SidebarRowSpec& spec : specs) {
        SidebarRoomRow* old = unused.value(spec.room.id);
        if (old && old->shows(spec.room, spec.selected, spec.presence)) {
            unused.remove(spec.room.id);
            result.append(old);
            continue;
        }
        SidebarRoomRow* row = make(spec);
        result.append(row);
        made.append(row);
    }
    for (SidebarRoomRow* row : rows)
        layout->removeWidget(row);
    for (SidebarRoomRow* row : std::as_const(result))
        layout->addWidget(row);
    // A row added to a visible layout would be shown only by the event loop: show it now.
    if (QWidget* parent = layout->parentWidget(); parent && parent->isVisible()) {
        for (SidebarRoomRow* row : std::as_const(made))
            row->show();
    }
    // A row may be emitting the click that led here: let the event loop delete it.
    for (SidebarRoomRow* row : std::as_const(unused)) {
        row->hide();
        row->deleteLater();
    }
    return result;
}

} // namespace velmio
