#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace velmio {

// The real-time connection's intervals and clock; tests hand in short ones.
struct RealtimeTimings {
    std::chrono::milliseconds greetingTimeout{10'000};
    std::chrono::milliseconds pingInterval{30'000};
    std::chrono::milliseconds reconnectDelay{5'000};
    // After subscribing the presence channel, before this copy announces its status.
    std::chrono::milliseconds statusDelay{300};
    // A typing line is re-checked this long after a notice, when it may have aged out.
    std::chrono::milliseconds typingRecheck{5'200};
    // Local wall-clock time in milliseconds, used to age typing notices.
    std::function<qint64()> nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

} // namespace velmio
