#pragma once

#include <ctime>

namespace velmio::host {

// The clock the benchmark drivers read too (time.monotonic_ns), so their times and ours
// subtract.
inline long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

} // namespace velmio::host
