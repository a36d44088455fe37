// Idle detection and the presence reports it drives, with a short idle time-out and a
// real status frame over a scripted WebSocket server.
#include "fake_channel_auth.h"
#include "scripted_pusher_server.h"
#include "services/presence/presence_reporter.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QTest>
#include <QWidget>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// One call of the reporter's report callback.
struct Report {
    bool away;
    QString deviceId;
    bool frameSentFirst; // the real-time status already carried the same flag
};

} // namespace

class TestIdlePresence : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScriptedPusherServer> m_server;
    std::unique_ptr<RealtimeService> m_realtime;
    // Held for the whole test so the presence channel, and with it the status frames, stay up.
    RealtimeSubscription m_online;
    std::unique_ptr<PresenceReporter> m_reporter;
    // Shared with the report callback, which appends to it from inside the reporter.
    std::shared_ptr<QList<Report>> m_reports;

    // Builds a reporter whose callback logs each report. For frameSentFirst, it compares the
    // reported flag with the service's own away state at the moment of the report. The reporter is
    // linked to the service before it starts.
    void startReporter(PresenceTimings timings) {
        m_reports = std::make_shared<QList<Report>>();
        RealtimeService* realtime = m_realtime.get();
        m_reporter = std::make_unique<PresenceReporter>(
            realtime->myDeviceId(),
            [reports = m_reports, realtime](bool away, QString deviceId) -> QCoro::Task<> {
                reports->append({away, deviceId, realtime->myAway() == away});
                co_return;
            },
            timings);
        m_reporter->setRealtime(realtime);
        m_reporter->start();
    }

    // Returns the away flag of every client-status frame the server received, in order.
    QList<bool> statusFramesAway() const {
        QList<bool> flags;
        for (const auto& f : m_server->receivedWithEvent(QStringLiteral("client-status")))
            flags.append(
                f.value(QLatin1String("data")).toObject().value(QLatin1String("away")).toBool());
        return flags;
    }

private Q_SLOTS:
    // Each test starts subscribed to the online channel, with exactly one status frame (away
    // false) already on the server.
    void init() {
        m_server = std::make_unique<test::ScriptedPusherServer>();
        m_realtime = std::make_unique<RealtimeService>(test::realtimeConfig(m_server->port()),
                                                       test::FakeChannelAuth{}.request(),
                                                       test::fastTimings());
        m_realtime->setUserId(12);
        m_online = test::await(m_realtime->subscribeOnline());
        // The status announced after subscribing.
        QVERIFY(test::waitUntil([&] { return statusFramesAway() == QList<bool>{false}; }));
    }

    // The reporter goes first because it keeps a raw pointer to the service. The subscription goes
    // before the service that issued it.
    void cleanup() {
        m_reporter.reset();
        m_online.reset();
        m_realtime.reset();
        m_server.reset();
    }

    void goesIdleAndBackWithInput() {
        // A one-hour report interval leaves only the start report and the reports caused by
        // changes.
        startReporter({.idleAfter = 300ms, .reportInterval = 1h});
        QWidget window;
        window.resize(200, 100);
        window.show();
        // Input is watched application-wide, so events sent to the window count.
        m_reporter->detector()->watchInput(qApp);

        // The reporter reports once as it starts, with away false and the service's device id.
        QCOMPARE(m_reports->size(), 1); // the report at start
        QCOMPARE(m_reports->at(0).away, false);
        QCOMPARE(m_reports->at(0).deviceId, m_realtime->myDeviceId());

        QVERIFY(test::waitUntil([&] { return m_reporter->detector()->idle(); }));
        QVERIFY(test::waitUntil([&] { return statusFramesAway() == QList<bool>{false, true}; }));
        QCOMPARE(m_reports->size(), 2);
        QCOMPARE(m_reports->at(1).away, true);
        // The away status frame had already gone out when the report callback ran.
        QVERIFY(m_reports->at(1).frameSentFirst);

        QTest::mouseMove(&window, QPoint(10, 10));
        // Input ends idleness at once, before any report or frame follows.
        QVERIFY(!m_reporter->detector()->idle());
        QVERIFY(test::waitUntil([&] {
            return statusFramesAway() == QList<bool>{false, true, false};
        }));
        QCOMPARE(m_reports->size(), 3);
        QCOMPARE(m_reports->at(2).away, false);
        QVERIFY(m_reports->at(2).frameSentFirst);

        // More input changes nothing that others see.
        QTest::mouseMove(&window, QPoint(20, 20));
        QTest::keyClick(&window, Qt::Key_A);
        QCOMPARE(m_reports->size(), 3);
    }

    // Five keys 150 ms apart span 750 ms, past the 500 ms time-out, so idleness must count from
    // the last key. The wait after it is checked as at least 450 ms to allow timer slack.
    void keyInputPostponesIdle() {
        startReporter({.idleAfter = 500ms, .reportInterval = 1h});
        QWidget window;
        window.show();
        m_reporter->detector()->watchInput(qApp);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(150);
            QTest::keyClick(&window, Qt::Key_B);
        }
        // Well past the time-out since the start, the last key still holds it off.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QVERIFY(test::waitUntil([&] { return m_reporter->detector()->idle(); }));
        QVERIFY(sinceLastKey.elapsed() >= 450);
    }

    void returningToTheFrontCountsAsActivity() {
        // Three reports are expected: false at start, true on going idle, and false on resuming.
        startReporter({.idleAfter = 200ms, .reportInterval = 1h});
        IdleDetector* detector = m_reporter->detector();
        QVERIFY(test::waitUntil([&] { return detector->idle(); }));
        // Going inactive is not activity, so the detector stays idle.
        detector->didChangeAppLifecycleState(AppLifecycleState::Inactive);
        QVERIFY(detector->idle());
        detector->didChangeAppLifecycleState(AppLifecycleState::Resumed);
        QVERIFY(!detector->idle());
        QCOMPARE(m_reports->size(), 3);
        QCOMPARE(m_reports->last().away, false);
    }

    void inputWhileHiddenDoesNotCount() {
        startReporter({.idleAfter = 300ms, .reportInterval = 1h});
        IdleDetector* detector = m_reporter->detector();
        // While hidden, recordActivity does not restart the time-out.
        detector->didChangeAppLifecycleState(AppLifecycleState::Hidden);
        QElapsedTimer clock;
        clock.start();
        // Input keeps coming while hidden, yet the time-out still runs out.
        QVERIFY(test::waitUntil([&] {
            detector->recordActivity();
            return detector->idle();
        }));
        // At least 250 ms of the 300 ms time-out must pass, leaving slack for timers.
        QVERIFY(clock.elapsed() >= 250);
        detector->recordActivity();
        QVERIFY(detector->idle());
    }

    void reportsEveryIntervalWhilePresent() {
        // A one-hour idle time-out keeps away false throughout, so only the periodic reports
        // accumulate.
        startReporter({.idleAfter = 1h, .reportInterval = 40ms});
        QVERIFY(test::waitUntil([&] { return m_reports->size() >= 4; }));
        for (const Report& report : *m_reports)
            QCOMPARE(report.away, false);
        // Periodic reports repeat the same flag and send no new status frame.
        QCOMPARE(statusFramesAway(), QList<bool>{false}); // no change, no frame
    }

    void stopsWhenDestroyed() {
        // Both timers would fire within the 250 ms wait if the reporter still ran.
        startReporter({.idleAfter = 100ms, .reportInterval = 40ms});
        m_reporter.reset();
        const auto count = m_reports->size();
        QTest::qWait(250);
        QCOMPARE(m_reports->size(), count);
    }
};

QTEST_MAIN(TestIdlePresence)
#include "test_idle_presence.moc"
