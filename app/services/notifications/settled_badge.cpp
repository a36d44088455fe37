/*
 * Debounces the unread total. Each offer restarts a single-shot timer, so flush sees only the last
 * offer made before a quiet interval.
 */
#include "services/notifications/settled_badge.h"

#include <algorithm>
#include <limits>

namespace velmio {

SettledBadge::SettledBadge(std::chrono::milliseconds quiet, Send send, QObject* parent)
    : QObject(parent)
    , m_send(std::move(send)) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quiet);
    connect(&m_quiet, &QTimer::timeout, this, &SettledBadge::flush);
}

void SettledBadge::offer(qint64 total, bool settled) {
    m_total = total;
    m_settled = settled;
    m_quiet.start();
}

void SettledBadge::flush() {
    if (!m_settled)
        return;
    // Clamped to int: a negative total shows as 0. A repeat of the last sent count is dropped.
    const int count =
        static_cast<int>(std::clamp<qint64>(m_total, 0, std::numeric_limits<int>::max()));
    if (m_sent == count)
        return;
    m_sent = count;
    m_send(count);
}

} // namespace velmio
