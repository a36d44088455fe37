#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>

namespace velmio {

// Calls back with a room id a fixed delay after each typing notice. The delay is the same
// for every notice, so due times come in arrival order: one queue and one timer serve a
// burst of thousands of notices without a timer each.
class RealtimeTypingRechecks {
public:
    RealtimeTypingRechecks(std::chrono::milliseconds delay, std::function<void(qint64)> due);

    void add(qint64 room);

private:
    void fire();
    void arm();

    struct Pending {
        qint64 dueMs;
        qint64 room;
    };

    std::chrono::milliseconds m_delay;
    std::function<void(qint64)> m_due;
    std::deque<Pending> m_pending;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace velmio
