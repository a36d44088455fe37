#pragma once

#include "models/room.h"

#include <QWidget>

namespace velmio {

// One room of the sidebar: a group ("#") or a DM (its avatar with presence),
// with its name, mute and favourite marks and the unread pill.
class SidebarRoomRow : public QWidget {
    Q_OBJECT
public:
    struct Presence {
        bool online = false;
        bool away = false;
    };

    SidebarRoomRow(const Room& room, bool selected, Presence presence, QWidget* parent = nullptr);

    qint64 roomId() const { return m_roomId; }
    bool showsUnreadPill() const;

    // The pill is shown for unread rooms that are neither selected nor muted.
    static bool pillVisible(const Room& room, bool selected);

Q_SIGNALS:
    void clicked(qint64 roomId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* leadingMark(const Room& room, Presence presence);

    qint64 m_roomId;
    bool m_selected;
};

} // namespace velmio
