/*
 * Builds a themed floating button over the timeline widget that starts hidden and sits centred at
 * the timeline's top or bottom edge. The constructor watches the timeline's events, so every
 * resize of the timeline recentres the pill. setShown places, raises and announces the pill only
 * when it actually turns visible. Placement uses the pill's size hint, so a change of text or font
 * shows at the next place call.
 */
#include "screens/chat/timeline/timeline_jump_pill.h"

#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QAccessible>
#include <QEvent>

namespace velmio {

namespace {
constexpr int edgeGap = 12; // between the pill and the timeline's edge
} // namespace

TimelineJumpPill::TimelineJumpPill(const QString& text, Edge edge, QWidget* timeline)
    : QPushButton(text, timeline)
    , m_edge(edge) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    // The focus rule changes only the border colour; the border is always there, in the background
    // colour, so focusing the pill never changes its size.
    followTheme(this, [this] {
        const AppTheme& theme = appTheme();
        setFont(theme.font(TextRole::Small, QFont::DemiBold));
        setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %1;"
                           " border-radius: %4px; padding: 5px 14px; }"
                           "QPushButton:focus { border-color: %5; }")
                .arg(theme.primary.name(), theme.onPrimary.name())
                .arg(theme.focusRingWidth)
                .arg(theme.cardRadius)
                .arg(theme.focusRing.name()));
    });
    // Starts hidden so the first setShown(true) sees a change and does the placing and announcing.
    hide();
    // Filtering the parent's events lets place() follow the timeline's resizes without touching
    // the timeline's own code.
    timeline->installEventFilter(this);
}

void TimelineJumpPill::setShown(bool shown) {
    // Nothing happens when the visibility already matches, so repeated calls never announce twice.
    if (shown == isVisible())
        return;
    setVisible(shown);
    if (!shown)
        return;
    // Raised after placing so it stacks above the rows; the Alert event lets screen readers read
    // the pill's text as it appears.
    place();
    raise();
    QAccessibleEvent appeared(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&appeared);
}

bool TimelineJumpPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QPushButton::eventFilter(watched, event);
}

void TimelineJumpPill::place() {
    const QWidget* timeline = parentWidget();
    const QSize size = sizeHint();
    // Example: timeline 400 high, hint 30 high: a bottom pill gets y = 400 - 30 - 12 = 358 and a
    // top pill gets 12; x halves the free width.
    const int y = m_edge == Edge::Top ? edgeGap : timeline->height() - size.height() - edgeGap;
    setGeometry((timeline->width() - size.width()) / 2, y, size.width(), size.height());
}

} // namespace velmio
