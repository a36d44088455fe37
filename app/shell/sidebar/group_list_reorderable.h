#pragma once

#include "models/room.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace velmio {

class SidebarDragGhost;
class SidebarRoomRow;

// A list of group rooms the user orders by dragging a row's handle, or from the
// keyboard with Alt+Up and Alt+Down on a row. It keeps its own copy of the rooms, so
// the user's order survives list reloads that bring the same rooms.
class GroupListReorderable : public QWidget {
    Q_OBJECT
public:
    explicit GroupListReorderable(QWidget* parent = nullptr);
    ~GroupListReorderable() override;

    void setRooms(const QList<Room>& rooms, std::optional<qint64> selectedRoomId);
    const QList<Room>& items() const { return m_items; }
    QList<SidebarRoomRow*> rows() const { return m_rows; }
    // What the user holds during a drag; none otherwise.
    SidebarDragGhost* dragGhost() const { return m_ghost.get(); }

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
    int dropLineAt(int index) const;
    void startDrag(SidebarRoomRow* row, int grabY);
    void endDrag(SidebarRoomRow* row);
    bool handleRowEvent(SidebarRoomRow* row, QEvent* event);
    bool handleDragEvent(QWidget* handle, QEvent* event);

    QList<Room> m_items;
    QList<SidebarRoomRow*> m_rows;
    std::optional<qint64> m_selected;
    int m_dragFrom = -1;
    std::unique_ptr<SidebarDragGhost> m_ghost;
};

} // namespace velmio
