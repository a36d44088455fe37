#pragma once

#include <QtGlobal>

#include <deque>

namespace velmio {

// Decides whether a horizontal drag from the left edge leaves the room: it does when the drag
// ends faster than 350 logical pixels per second to the right, or after more than 100 pixels
// in all. The distance is summed from the start and reset at every start, end and cancel.
class SwipeBackGesture {
public:
    static constexpr qreal minVelocity = 350;     // logical pixels per second
    static constexpr qreal minDistance = 100;     // logical pixels
    static constexpr qint64 velocityWindow = 100; // milliseconds of movement that count

    void begin(qreal x, qint64 timeMs);
    void moveTo(qreal x, qint64 timeMs);
    // True when the drag that ends here leaves the room.
    bool finish(qint64 timeMs);
    void cancel();

    bool active() const { return m_active; }
    qreal distance() const { return m_distance; }
    // Pixels per second over the last moments of the drag, as of `timeMs`.
    qreal velocityAt(qint64 timeMs) const;

private:
    struct Sample {
        qreal x;
        qint64 time;
    };

    void reset();

    bool m_active = false;
    qreal m_lastX = 0;
    qreal m_distance = 0;
    std::deque<Sample> m_recent;
};

} // namespace velmio
