// The host window and the host side of the channels.
#include "app_delegate.h"
#include "config/app_config.h"
#include "log_capture.h"
#include "main_window.h"
#include "wait.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsMinimumSize() {
        host::MainWindow window;
        window.show();
        window.resize(400, 300);
        QCOMPARE(window.minimumSize(), QSize(880, 600));
        QVERIFY(window.width() >= 880);
        QVERIFY(window.height() >= 600);
    }

    void closeHidesInsteadOfClosing() {
        host::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.close());   // the close is refused...
        QVERIFY(window.isHidden()); // ...and the window hidden
        window.restore();
        QVERIFY(window.isVisible());
    }

    void quitShortcutRequestsQuit() {
        host::MainWindow window;
        QSignalSpy quit(&window, &host::MainWindow::quitRequested);
        auto* action = window.findChild<QAction*>(QStringLiteral("quitAction"));
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(QKeySequence::Quit));
        action->trigger();
        QCOMPARE(quit.size(), 1);
    }

    void dockChannelAnswersBadgeCalls_data() {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVariant>("current");
        QTest::newRow("count") << QVariant(150) << "[AppDelegate] dock badge -> 150"
                               << QVariant(QStringLiteral("150"));
        QTest::newRow("zero clears")
            << QVariant(0) << "[AppDelegate] dock badge -> (clear)" << QVariant();
        QTest::newRow("not an integer")
            << QVariant(QStringLiteral("7")) << "[AppDelegate] dock badge -> (clear)" << QVariant();
    }

    void dockChannelAnswersBadgeCalls() {
        QFETCH(QVariant, count);
        QFETCH(QString, line);
        QFETCH(QVariant, current);
        test::LogCapture capture;
        const AppConfig config = AppConfig::fromBuild();
        ChannelMessenger messenger;
        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window);
        delegate.registerChannels();
        MethodChannel dock(config.channelName(QStringLiteral("/dock")), &messenger,
                           ChannelSide::Library);

        const QVariant answer = test::await(
            dock.invokeMethod(QStringLiteral("setBadge"), QVariantMap{{"count", count}}));
        QVERIFY(!answer.isValid());
        QVERIFY(test::waitUntil([&] { return capture.contains(line); }));
        QCOMPARE(test::await(dock.invokeMethod(QStringLiteral("currentBadge"))), current);
    }

    void unknownMethodIsNotImplemented() {
        const AppConfig config = AppConfig::fromBuild();
        ChannelMessenger messenger;
        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window);
        delegate.registerChannels();
        MethodChannel notify(config.channelName(QStringLiteral("/notify")), &messenger,
                             ChannelSide::Library);
        try {
            test::await(notify.invokeMethod(QStringLiteral("nope")));
            QFAIL("expected not implemented");
        } catch (const ChannelError& e) {
            QCOMPARE(e.kind(), ChannelError::Kind::NotImplemented);
        }
    }
};

QTEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
