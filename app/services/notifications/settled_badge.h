#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace velmio {

// Passes the unread total on to the badge only once it has settled: none of its inputs is
// loading and it has not changed for a short quiet time. The parts of the total arrive one
// by one (tenants, then the room list, then the DMs), so the sums on the way are not the
// user's count. Each settled change is sent once; the first settled total always is.
class SettledBadge : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(int count)>;

    SettledBadge(std::chrono::milliseconds quiet, Send send, QObject* parent = nullptr);

    // The current total; `settled` is false while one of its inputs is still loading.
    void offer(qint64 total, bool settled);
    std::optional<int> lastSent() const { return m_sent; }

private:
    void flush();

    Send m_send;
    QTimer m_quiet;
    qint64 m_total = 0;
    bool m_settled = false;
    std::optional<int> m_sent;
};

} // namespace velmio
