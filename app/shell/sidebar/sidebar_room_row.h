#pragma once

#include "models/room.h"
#include "widgets/pressable_row.h"

#include <QJsonObject>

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
    // Whether the row shows exactly this: then a reload can keep it as it is.
    bool shows(const Room& room, bool selected, Presence presence) const;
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
    QJsonObject m_shown; // the room as the row was made from it
    Presence m_presence;
};

} // namespace velmio
