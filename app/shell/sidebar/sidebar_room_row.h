#pragma once

#include "models/room.h"
#include "widgets/pressable_row.h"

namespace velmio {

// One room of the sidebar: a group ("#") or a DM (its avatar with presence),
// with its name, mute and favourite marks and the unread pill.
class SidebarRoomRow : public PressableRow {
    Q_OBJECT
public:
    struct Presence {
        bool online = false;
        bool away = false;
    };

    SidebarRoomRow(const Room& room, bool selected, Presence presence, QWidget* parent = nullptr);

    qint64 roomId() const { return m_roomId; }
    bool isSelected() const { return m_selected; }
    bool showsUnreadPill() const;

    // The pill is shown for unread rooms that are neither selected nor muted.
    static bool pillVisible(const Room& room, bool selected);
    // What a screen reader says for the row: the name, then what the marks mean.
    static QString spokenName(const Room& room, Presence presence);

Q_SIGNALS:
    void opened(qint64 roomId);

protected:
    void paintRow(QPainter& painter) override;

private:
    QWidget* leadingMark(const Room& room, Presence presence);

    qint64 m_roomId;
    bool m_selected;
};

} // namespace velmio
