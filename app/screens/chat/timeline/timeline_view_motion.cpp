// The timeline's animated scrolling: the jump to a message.
#include "screens/chat/timeline/timeline_view.h"

#include <QScrollBar>

#include <algorithm>

namespace velmio {

namespace {
constexpr int jumpDuration = 350; // milliseconds
constexpr int jumpScreens = 2;    // how much of a long way is shown moving
} // namespace

void TimelineView::wireJumpAnimation() {
    m_jump.setDuration(jumpDuration);
    m_jump.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_jump, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_jump.state() == QAbstractAnimation::Running)
            verticalScrollBar()->setValue(qRound(value.toDouble()));
    });
    connect(&m_jump, &QVariantAnimation::finished, this, [this] {
        const QString key = std::exchange(m_jumpKey, QString());
        scrollToRow(key); // rows measured on the way may have moved it a little
        Q_EMIT rowReached(key);
    });
}

void TimelineView::scrollToRowAnimated(const QString& key) {
    stopJump();
    const int from = verticalScrollBar()->value();
    scrollToRow(key); // measures the rows there and finds the place
    const int to = verticalScrollBar()->value();
    if (indexOf(key) < 0 || from == to) {
        Q_EMIT rowReached(key);
        return;
    }
    const int span = viewport()->height() * jumpScreens;
    const int start = std::clamp(from, to - span, to + span);
    verticalScrollBar()->setValue(start);
    m_jumpKey = key;
    m_jump.setStartValue(double(start));
    m_jump.setEndValue(double(to));
    m_jump.start();
}

void TimelineView::stopJump() {
    if (m_jump.state() != QAbstractAnimation::Running)
        return;
    m_jump.stop();
    Q_EMIT rowReached(std::exchange(m_jumpKey, QString()));
}

} // namespace velmio
