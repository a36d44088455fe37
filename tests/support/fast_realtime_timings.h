#pragma once

#include "services/realtime/realtime_timings.h"

#include <chrono>

namespace velmio::test {

// Realtime timings for tests against the local server: reconnect and report status quickly,
// but give a loaded machine the full time to greet.
inline RealtimeTimings fastRealtimeTimings() {
    using namespace std::chrono_literals;
    RealtimeTimings timings;
    timings.greetingTimeout = 10s;
    timings.reconnectDelay = 200ms;
    timings.statusDelay = 50ms;
    return timings;
}

} // namespace velmio::test
