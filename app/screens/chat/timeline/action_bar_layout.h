#pragma once

#include "screens/chat/timeline/timeline_hit.h"
#include "screens/chat/timeline/timeline_row.h"

#include <QList>
#include <QRect>

class QPainter;

namespace velmio {

// The hover action bar floating over a row's top right corner, with the quick-reaction strip
// under it while reactions are open.
class ActionBarLayout {
public:
    enum class Action { React, Quote, Pin, Edit, Delete, Retry, Discard };
    struct Button {
        Action action;
        QRect rect;
    };

    ActionBarLayout(const TimelineRow& row, bool reactionsOpen, const QRect& rowRect);

    // The buttons the row's rules allow, left to right.
    static QList<Action> visibleActions(const TimelineRow& row);
    static QString label(Action action, bool pinned);

    const QList<Button>& buttons() const { return m_buttons; }
    const QList<QRect>& quickReactionRects() const { return m_reactions; }
    QRect addReactionRect() const { return m_add; }
    QRect bounds() const { return m_bounds; }

    // In the coordinates of the row rectangle given at construction; Kind::None when missed.
    TimelineHit hitTest(const QPoint& point) const;
    void paint(QPainter& painter) const;

private:
    bool m_pinned;
    QList<Button> m_buttons;
    QList<QRect> m_reactions;
    QRect m_add;
    QRect m_bounds;
};

} // namespace velmio
