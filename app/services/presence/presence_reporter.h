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
// status frame first (when a session's connection is there), then the REST report; also a
// report right at the start and one every minute, signed in or not. The connection changes
// with the session; a new one takes the current flag at once. Destroying the reporter stops
// the timers and disposes the detector.
class PresenceReporter : public QObject {
    Q_OBJECT

public:
    // `deviceId` names this running copy in every report.
    PresenceReporter(QString deviceId, PresenceReport report, PresenceTimings timings = {},
                     QObject* parent = nullptr);
    ~PresenceReporter() override;

    IdleDetector* detector() { return &m_detector; }
    // The current session's connection, or null while signed out.
    void setRealtime(RealtimeService* realtime);

    // Wires the detector, starts the periodic report and the detector, and sends the
    // first report.
    void start();

private:
    void report(bool away);

    IdleDetector m_detector;
    QString m_deviceId;
    QPointer<RealtimeService> m_realtime;
    PresenceReport m_report;
    QTimer m_periodic;
};

} // namespace velmio
