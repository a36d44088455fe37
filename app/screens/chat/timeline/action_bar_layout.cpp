/*
 * Lays out, hit-tests and paints the action bar of a timeline row. visibleActions picks the
 * buttons from the row's state. The constructor places them against the row's right edge and, when
 * the reaction strip is open, puts eight quick reactions and an add cell below them. hitTest and
 * paint both work from these stored rectangles, so a button responds exactly where it is drawn.
 */
#include "screens/chat/timeline/action_bar_layout.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace velmio {

namespace {

const TimelinePalette& pal() {
    return appTheme().timeline;
}

} // namespace

QList<ActionBarLayout::Action> ActionBarLayout::visibleActions(const TimelineRow& row) {
    if (row.outgoing) // not at the server: nothing to react to, quote or pin yet
        return row.outgoing->error ? QList<Action>{Action::Retry, Action::Discard}
                                   : QList<Action>{Action::Discard};
    QList<Action> actions{Action::React, Action::Quote, Action::Pin};
    // Edit needs both edit permission and the message being the user's own; delete needs only its
    // own permission.
    if (row.permissions.canEdit && row.permissions.mine)
        actions << Action::Edit;
    if (row.permissions.canDelete)
        actions << Action::Delete;
    return actions;
}

// Pin's label depends on whether the message is already pinned.
QString ActionBarLayout::label(Action action, bool pinned) {
    switch (action) {
    case Action::React:
        return QStringLiteral("リアクション");
    case Action::Quote:
        return QStringLiteral("引用返信");
    case Action::Pin:
        return pinned ? QStringLiteral("ピン解除") : QStringLiteral("ピン留め");
    case Action::Edit:
        return QStringLiteral("編集");
    case Action::Retry:
        return QStringLiteral("再送信");
    case Action::Discard:
        return QStringLiteral("送信を取り消す");
    case Action::Delete:
        break;
    }
    // Delete leaves the switch and ends up here, so every value returns a text.
    return QStringLiteral("削除");
}

ActionBarLayout::ActionBarLayout(const TimelineRow& row, bool reactionsOpen, const QRect& rowRect)
    : m_pinned(row.message && row.message->isPinned()) {
    const int size = pal().actionButton;
    const QList<Action> actions = visibleActions(row);
    // Example: with a button size of 28 and three actions, the bar is 3 × 28 + 8 = 92 wide.
    const int barWidth = int(actions.size()) * size + 8;
    // The strip has nine cells: eight quick reactions and the add cell.
    const int stripWidth = reactionsOpen ? 9 * size + 8 : 0;
    // The bounds take the wider of the two, so an open strip can reach further left than the bar.
    const int width = qMax(barWidth, stripWidth);
    const int right = rowRect.right() - pal().rowPadding;
    const int top = rowRect.top() + 2;
    // The buttons start 4 px inside the bar's left edge, since that edge is at right − barWidth +
    // 1.
    int x = right - barWidth + 5;
    for (Action action : actions) {
        m_buttons.append({action, QRect(x, top + 4, size, size)});
        x += size;
    }
    int height = size + 8;
    if (reactionsOpen) {
        x = right - stripWidth + 5;
        // The strip row starts 2 px below the bottom of the buttons, which is at top + 4 + size.
        const int y = top + size + 6;
        // After the loop, x is already past the eighth cell, so the add cell takes the ninth
        // place.
        for (int i = 0; i < 8; ++i, x += size)
            m_reactions.append(QRect(x, y, size, size));
        m_add = QRect(x, y, size, size);
        // The height grows by one button plus the 2 px gap.
        height += size + 2;
    }
    m_bounds = QRect(right - width + 1, top, width, height);
}

TimelineHit ActionBarLayout::hitTest(const QPoint& point) const {
    // A point outside the bounds gives an empty hit. Inside the bounds but on no button, it gives
    // Row.
    if (!m_bounds.contains(point))
        return {};
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).rect.contains(point))
            return {TimelineHit::Kind::Action, -1, int(m_buttons.at(i).action)};
    }
    for (int i = 0; i < m_reactions.size(); ++i) {
        if (m_reactions.at(i).contains(point))
            return {TimelineHit::Kind::QuickReaction, -1, i};
    }
    if (m_add.contains(point))
        return {TimelineHit::Kind::AddReaction};
    return {TimelineHit::Kind::Row}; // the bar's own ground takes the click
}

void ActionBarLayout::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pal().border, 1));
    painter.setBrush(pal().actionBar);
    // The half-pixel inset keeps the 1 px border inside the bounds.
    painter.drawRoundedRect(QRectF(m_bounds).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    for (const Button& button : m_buttons) {
        // The 6 px inset area is used for the drawn icons; the text glyphs are centred in the
        // whole button.
        const QRectF r = QRectF(button.rect).adjusted(6, 6, -6, -6);
        painter.setPen(QPen(pal().text, 1.5));
        painter.setBrush(Qt::NoBrush);
        switch (button.action) {
        case Action::React:
            painter.drawText(button.rect, Qt::AlignCenter, QStringLiteral("☺"));
            break;
        case Action::Quote:
            painter.drawText(button.rect, Qt::AlignCenter, QStringLiteral("❝"));
            break;
        case Action::Pin: // outlined pin, or filled in gold when the message is pinned
            painter.setPen(QPen(m_pinned ? pal().accent : pal().text, 1.5));
            painter.setBrush(m_pinned ? QBrush(pal().accent) : QBrush(Qt::NoBrush));
            painter.drawEllipse(QPointF(r.center().x(), r.top() + 5), 4, 4);
            painter.drawLine(QPointF(r.center().x(), r.top() + 9),
                             QPointF(r.center().x(), r.bottom()));
            break;
        case Action::Edit:
            painter.drawText(button.rect, Qt::AlignCenter, QStringLiteral("✎"));
            break;
        case Action::Delete: // a bin, in red
            painter.setPen(QPen(pal().danger, 1.5));
            painter.drawLine(QPointF(r.left(), r.top() + 3), QPointF(r.right(), r.top() + 3));
            painter.drawRect(QRectF(r.left() + 2, r.top() + 5, r.width() - 4, r.height() - 5));
            break;
        case Action::Retry:
            painter.drawText(button.rect, Qt::AlignCenter, QStringLiteral("↻"));
            break;
        case Action::Discard: // a cross, in red
            painter.setPen(QPen(pal().danger, 1.5));
            painter.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
            painter.drawLine(r.topRight() + QPointF(-2, 2), r.bottomLeft() + QPointF(2, -2));
            break;
        }
    }
    for (int i = 0; i < m_reactions.size(); ++i)
        painter.drawText(m_reactions.at(i), Qt::AlignCenter, quickReactions().at(i));
    // m_add stays a null rectangle unless the strip is open.
    if (!m_add.isNull()) {
        painter.setPen(pal().text);
        painter.drawText(m_add, Qt::AlignCenter, QStringLiteral("+"));
    }
    // Undoes the pen, brush, font and hint changes made for the painter's caller.
    painter.restore();
}

} // namespace velmio
