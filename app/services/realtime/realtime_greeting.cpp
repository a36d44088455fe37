/*
 * Settles one connection attempt exactly once. complete, fail and the time limit all go through
 * settle, which ignores later calls, records the error, stops the timer and emits settled for the
 * waiters.
 */
#include "services/realtime/realtime_greeting.h"

#include "services/realtime/realtime_error.h"

#include <QCoroSignal>

namespace velmio {

RealtimeGreeting::RealtimeGreeting() {
    m_limit.setSingleShot(true);
}

void RealtimeGreeting::complete() {
    settle(std::nullopt);
}

void RealtimeGreeting::fail(const QString& message) {
    settle(message);
}

void RealtimeGreeting::failAfter(std::chrono::milliseconds limit, const QString& message) {
    // Drops the previous timeout connection, so calling failAfter again replaces the limit and
    // message instead of adding another.
    m_limit.disconnect(this);
    connect(&m_limit, &QTimer::timeout, this, [this, message] { fail(message); });
    m_limit.start(limit);
}

void RealtimeGreeting::settle(std::optional<QString> error) {
    if (m_settled)
        return;
    m_settled = true;
    m_error = std::move(error);
    m_limit.stop();
    Q_EMIT settled();
}

QCoro::Task<> RealtimeGreeting::wait() {
    // A waiter arriving after settling returns at once instead of waiting for a signal that has
    // already fired.
    if (!m_settled)
        co_await qCoro(this, &RealtimeGreeting::settled);
    if (m_error)
        throw RealtimeError(*m_error);
}

} // namespace velmio
