/*
 * Reports the user's away flag to others. On each idleChanged, the real-time status is updated
 * first and then a REST report is sent. A repeating timer resends the current flag every interval.
 * Nothing is sent until start is called, and the destructor stops both timers and disposes the
 * detector.
 */
#include "services/presence/presence_reporter.h"

#include "core/fire_and_forget.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

namespace {
const LogTag presenceLog("[Realtime]");
}

PresenceReporter::PresenceReporter(QString deviceId, PresenceReport sendReport,
                                   PresenceTimings timings, QObject* parent)
    : QObject(parent)
    , m_detector(timings.idleAfter)
    , m_deviceId(std::move(deviceId))
    , m_report(std::move(sendReport)) {
    m_periodic.setInterval(timings.reportInterval);
    // The flag is read fresh on each tick, so the last state is repeated even when nothing
    // changed.
    connect(&m_periodic, &QTimer::timeout, this, [this] { report(m_detector.idle()); });
}

PresenceReporter::~PresenceReporter() {
    m_periodic.stop();
    m_detector.dispose();
}

void PresenceReporter::start() {
    connect(&m_detector, &IdleDetector::idleChanged, this, [this](bool idle) {
        // Others see the real-time status at once; the REST report follows.
        if (m_realtime)
            m_realtime->setMyAway(idle);
        report(idle);
    });
    m_periodic.start();
    m_detector.start();
    // Sends the current flag at once instead of waiting for the first tick or change.
    report(m_detector.idle());
}

void PresenceReporter::setRealtime(RealtimeService* realtime) {
    m_realtime = realtime;
    if (m_realtime)
        m_realtime->setMyAway(m_detector.idle());
}

void PresenceReporter::report(bool away) {
    // The returned task goes to fireAndForget with the log tag, so report never waits for the
    // outcome or sees it.
    fireAndForget(m_report(away, m_deviceId), presenceLog);
}

} // namespace velmio
