#pragma once

#include "screens/chat/timeline/timeline_hit.h"

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

namespace velmio {

class TimelineView;

// Something a user acts on (or reads) inside a painted row: what pressing it does (the hit the
// view activates), its name and role for screen readers and where it is (viewport coordinates).
struct RowControl {
    TimelineHit hit;
    QString name;
    QRect rect;
    QAccessible::Role role = QAccessible::Button;
    bool pressable = true;  // the read count only tells
    bool checkable = false; // a vote or a reaction of the user's own is "checked"
    bool checked = false;
    bool downloadable = false; // an attachment also saves
};

// The row's controls in reading order: the action bar's buttons (reachable whether or not the bar
// shows), the quick reactions and the add button while the strip is open, then the row's own
// parts: links, link cards, attachments, poll options, reaction chips and the read count.
QList<RowControl> rowControls(const TimelineView& view, int index);

// The control with the same kind and index as `hit`, or -1.
int indexOfControl(const QList<RowControl>& controls, const TimelineHit& hit);

} // namespace velmio
