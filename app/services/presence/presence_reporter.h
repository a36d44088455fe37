#pragma once

#include "services/presence/idle_detector.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velmio {

class RealtimeService;

// Sends one presence report to the server (away flag and this copy's device id); a
// failure is the reporter's own business and never reaches the caller.
using PresenceReport = std::function<QCoro::Task<>(bool away, QString deviceId)>;

struct PresenceTimings {
    std::chrono::milliseconds idleAfter = std::chrono::minutes(10);
    std::chrono::milliseconds reportInterval = std::chrono::minutes(1);
};

// Owns the idle detector and carries its flag to others: on every change the real-time
// status frame first, then the REST report; also a report right at the start and one
// every minute. Destroying it stops the timers and disposes the detector.
class PresenceReporter : public QObject {
    Q_OBJECT

public:
    PresenceReporter(RealtimeService* realtime, PresenceReport report, PresenceTimings timings = {},
                     QObject* parent = nullptr);
    ~PresenceReporter() override;

    IdleDetector* detector() { return &m_detector; }

    // Wires the detector, starts the periodic report and the detector, and sends the
    // first report.
    void start();

private:
    void report(bool away);

    IdleDetector m_detector;
    QPointer<RealtimeService> m_realtime;
    PresenceReport m_report;
    QTimer m_periodic;
};

} // namespace velmio
