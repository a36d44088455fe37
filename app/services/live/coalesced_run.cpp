/*
 * Starts the run at once when idle; requests during a run only set m_again, and finished starts
 * one more run, so three such requests cause one rerun.
 */
#include "services/live/coalesced_run.h"

namespace velmio {

CoalescedRun::CoalescedRun(std::function<void()> start)
    : m_start(std::move(start)) {}

void CoalescedRun::request() {
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    m_start();
}

void CoalescedRun::finished() {
    if (!m_running)
        return;
    m_running = false;
    if (m_again) {
        m_again = false;
        request();
    }
}

} // namespace velmio
