#pragma once

#include "models/room.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmio {

class SidebarRoomRow;

// A list of group rooms the user orders by dragging a row's handle, or from the
// keyboard with Alt+Up and Alt+Down on a row. It keeps its own copy of the rooms, so
// the user's order survives list reloads that bring the same rooms.
class GroupListReorderable : public QWidget {
    Q_OBJECT
public:
    explicit GroupListReorderable(QWidget* parent = nullptr);

    void setRooms(const QList<Room>& rooms, std::optional<qint64> selectedRoomId);
    const QList<Room>& items() const { return m_items; }
    QList<SidebarRoomRow*> rows() const { return m_rows; }

    // Moves the room at `from` before the room that was at `to` and announces the order.
    void moveItem(int from, int to);

Q_SIGNALS:
    void reordered(const QList<qint64>& orderedIds);
    void roomClicked(qint64 roomId);
    // The rows were made anew (their tab order needs setting again).
    void rowsRebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* makeHandle(SidebarRoomRow* row);
    int dropIndexAt(int y) const;
    void lift(SidebarRoomRow* row, bool lifted);
    bool handleRowEvent(SidebarRoomRow* row, QEvent* event);
    bool handleDragEvent(QWidget* handle, QEvent* event);

    QList<Room> m_items;
    QList<SidebarRoomRow*> m_rows;
    std::optional<qint64> m_selected;
    int m_dragFrom = -1;
};

} // namespace velmio
