/*
 * Tracks one drag. `begin` clears the state and starts it, `moveTo` sums the distance and keeps
 * recent samples, and `finish` or `cancel` ends it. The speed comes from the oldest and newest
 * samples that are kept.
 */
#include "screens/chat/header/swipe_back_gesture.h"

namespace velmio {

void SwipeBackGesture::reset() {
    m_active = false;
    m_distance = 0;
    m_recent.clear();
}

void SwipeBackGesture::begin(qreal x, qint64 timeMs) {
    reset();
    m_active = true;
    m_lastX = x;
    m_recent.push_back({x, timeMs});
}

void SwipeBackGesture::moveTo(qreal x, qint64 timeMs) {
    if (!m_active)
        return;
    // The sum is signed, so moving left takes distance back: right 80 then left 30 leaves 50.
    m_distance += x - m_lastX;
    m_lastX = x;
    m_recent.push_back({x, timeMs});
    // At least two samples always stay, so a speed can still be measured after a slow stretch.
    while (m_recent.size() > 2 && timeMs - m_recent.front().time > velocityWindow)
        m_recent.pop_front();
}

qreal SwipeBackGesture::velocityAt(qint64 timeMs) const {
    if (m_recent.size() < 2)
        return 0;
    const Sample& last = m_recent.back();
    // A pointer that has rested before the release has no speed left.
    if (timeMs - last.time > velocityWindow)
        return 0;
    const Sample& first = m_recent.front();
    const qint64 elapsed = last.time - first.time;
    // Samples at x 10 at 0 ms and at x 50 at 80 ms give 40 × 1000 / 80 = 500 pixels per second,
    // which is above 350 and leaves the room.
    return elapsed > 0 ? (last.x - first.x) * 1000.0 / qreal(elapsed) : 0;
}

bool SwipeBackGesture::finish(qint64 timeMs) {
    if (!m_active)
        return false;
    const bool leaves = velocityAt(timeMs) > minVelocity || m_distance > minDistance;
    reset();
    return leaves;
}

void SwipeBackGesture::cancel() {
    reset();
}

} // namespace velmio
