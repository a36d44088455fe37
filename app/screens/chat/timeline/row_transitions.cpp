/*
 * Animates per-row hover and highlight levels towards their targets on one shared timer. setTarget
 * records a target and starts the timer. Each tick moves every level by the elapsed time divided
 * by its ground's duration, then emits changed so the view repaints.
 */
#include "screens/chat/timeline/row_transitions.h"

#include <algorithm>

namespace velmio {

namespace {
constexpr int frameInterval = 16; // about one frame at 60 Hz
} // namespace

RowTransitions::RowTransitions(QObject* parent)
    : QObject(parent) {
    m_tick.setInterval(frameInterval);
    connect(&m_tick, &QTimer::timeout, this, &RowTransitions::advance);
}

void RowTransitions::setTarget(const QString& key, Ground ground, bool on) {
    Levels& levels = levelsOf(ground);
    const auto it = levels.constFind(key);
    // With no entry, the row is at rest at 0, so turning it off changes nothing; with an entry,
    // only a new target matters.
    if (it == levels.cend() ? !on : it->on == on)
        return;
    levels[key].on = on;
    if (!m_tick.isActive()) {
        m_clock.start();
        m_tick.start();
    }
}

qreal RowTransitions::level(const QString& key, Ground ground) const {
    return levelsOf(ground).value(key).value;
}

void RowTransitions::advance() {
    const qreal elapsed = qreal(m_clock.restart());
    // Steps follow the measured time rather than the interval, so a 16 ms tick moves a hover by
    // 0.08 and a highlight by 0.04.
    const bool hoverMoving = moveLevels(m_hover, elapsed / qreal(hoverDuration.count()));
    const bool highlightMoving =
        moveLevels(m_highlight, elapsed / qreal(highlightDuration.count()));
    if (!hoverMoving && !highlightMoving)
        m_tick.stop();
    // This is emitted on the stopping tick too, so the settled levels still get painted.
    Q_EMIT changed();
}

// Moves every level by `step` towards its target; a row back at rest is forgotten. True while
// any still moves.
bool RowTransitions::moveLevels(Levels& levels, qreal step) {
    bool moving = false;
    for (auto it = levels.begin(); it != levels.end();) {
        Level& level = *it;
        level.value =
            level.on ? std::min(1.0, level.value + step) : std::max(0.0, level.value - step);
        const bool settled = level.value == (level.on ? 1.0 : 0.0);
        moving = moving || !settled;
        if (settled && !level.on)
            it = levels.erase(it);
        else
            ++it;
    }
    return moving;
}

} // namespace velmio
