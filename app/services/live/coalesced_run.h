#pragma once

#include <functional>

namespace velmio {

// Runs a reload at once when none is under way; requests made while one runs are folded
// into a single further run after it, so a burst of requests costs at most two runs and
// nothing requested goes unseen.
class CoalescedRun {
public:
    explicit CoalescedRun(std::function<void()> start);

    void request();
    // The run under way is over (also after a failure).
    void finished();
    bool isRunning() const { return m_running; }

private:
    std::function<void()> m_start;
    bool m_running = false;
    bool m_again = false;
};

} // namespace velmio
