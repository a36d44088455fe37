// Waking from sleep, as logind announces it on the system bus: a private bus stands in for
// the system bus, and the test owns logind's name on it.
#include "services/live/wake_watcher.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;

class TestWakeWatcher : public QObject {
    Q_OBJECT

    QProcess m_bus;

    static void announce(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        QVERIFY(QDBusConnection::systemBus().send(signal));
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForReadyRead(5000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        QVERIFY(
            QDBusConnection::systemBus().registerService(QStringLiteral("org.freedesktop.login1")));
    }

    void cleanupTestCase() {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void wakingIsToldGoingToSleepIsNot() {
        WakeWatcher watcher;
        QVERIFY(watcher.isWatching());
        QSignalSpy woke(&watcher, &WakeWatcher::woke);
        announce(true);
        announce(false);
        QVERIFY(test::waitUntil([&] { return woke.size() == 1; }));
        // The sleep announcement came first and went unanswered; nothing more arrives.
        QTest::qWait(0);
        QCOMPARE(woke.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWakeWatcher)
#include "test_wake_watcher.moc"
