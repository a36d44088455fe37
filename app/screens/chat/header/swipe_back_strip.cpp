/*
 * A child laid over the screen's left edge. It feeds the press, the moves and the release (global
 * x and event time) into a `SwipeBackGesture` and emits `backRequested` when `finish` says the
 * drag leaves. An event filter on the screen keeps its size and place in step.
 */
#include "screens/chat/header/swipe_back_strip.h"

#include <QEvent>
#include <QMouseEvent>

namespace velmio {

SwipeBackStrip::SwipeBackStrip(QWidget* screen)
    : QWidget(screen) {
    setObjectName(QStringLiteral("swipeBackStrip"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::OpenHandCursor);
    screen->installEventFilter(this);
    follow();
}

void SwipeBackStrip::follow() {
    // The strip spans the parent's full height at x 0. `raise` puts it above its siblings.
    setGeometry(0, 0, stripWidth, parentWidget()->height());
    raise();
}

bool SwipeBackStrip::eventFilter(QObject* watched, QEvent* event) {
    // Stays over the whole left edge and above children added later.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        follow();
    return QWidget::eventFilter(watched, event);
}

void SwipeBackStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Global x keeps the positions steady once the pointer moves past the narrow strip.
    m_gesture.begin(event->globalPosition().x(), qint64(event->timestamp()));
    event->accept();
}

void SwipeBackStrip::mouseMoveEvent(QMouseEvent* event) {
    // `moveTo` ignores moves while no gesture is active, for example after a press with another
    // button.
    m_gesture.moveTo(event->globalPosition().x(), qint64(event->timestamp()));
    event->accept();
}

void SwipeBackStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    if (m_gesture.finish(qint64(event->timestamp())))
        Q_EMIT backRequested();
}

void SwipeBackStrip::hideEvent(QHideEvent* event) {
    // Hiding the strip drops any drag in progress, so a later release cannot count it.
    m_gesture.cancel();
    QWidget::hideEvent(event);
}

} // namespace velmio
