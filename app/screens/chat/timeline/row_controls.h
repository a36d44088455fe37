#pragma once

#include "screens/chat/timeline/timeline_hit.h"

#include <QList>
#include <QRect>
#include <QString>

namespace velmio {

class TimelineView;

// A pressable control drawn inside a row: what pressing it does (the hit the view activates),
// its name for screen readers and where it is (viewport coordinates).
struct RowControl {
    TimelineHit hit;
    QString name;
    QRect rect;
};

// The row's controls in reading order: the action bar's buttons (reachable whether or not the bar
// shows), the quick reactions and the add button while the strip is open, the reaction chips.
QList<RowControl> rowControls(const TimelineView& view, int index);

} // namespace velmio
