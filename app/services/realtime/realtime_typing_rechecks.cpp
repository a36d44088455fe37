/*
 * Queues each room with a due time on a monotonic clock and keeps one single-shot timer aimed at
 * the queue's front. When it fires, every entry whose time has passed is dequeued and handed to
 * the callback.
 */
#include "services/realtime/realtime_typing_rechecks.h"

namespace velmio {

RealtimeTypingRechecks::RealtimeTypingRechecks(std::chrono::milliseconds delay,
                                               std::function<void(qint64)> due)
    : m_delay(delay)
    , m_due(std::move(due)) {
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { fire(); });
}

void RealtimeTypingRechecks::add(qint64 room) {
    // A later add never comes due earlier than the front, so a timer that is already running
    // points at the right entry.
    m_pending.push_back({m_clock.elapsed() + m_delay.count(), room});
    if (!m_timer.isActive())
        arm();
}

void RealtimeTypingRechecks::fire() {
    const qint64 now = m_clock.elapsed();
    // Take the due ones first: a listener may add new notices while being called.
    std::deque<Pending> due;
    while (!m_pending.empty() && m_pending.front().dueMs <= now) {
        due.push_back(m_pending.front());
        m_pending.pop_front();
    }
    arm();
    for (const Pending& entry : due)
        m_due(entry.room);
}

void RealtimeTypingRechecks::arm() {
    if (m_pending.empty())
        return;
    const qint64 wait = std::max<qint64>(0, m_pending.front().dueMs - m_clock.elapsed());
    m_timer.start(std::chrono::milliseconds(wait));
}

} // namespace velmio
