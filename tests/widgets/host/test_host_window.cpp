// The host window and the host side of the channels.
#include "app_delegate.h"
#include "application_identity.h"
#include "config/app_config.h"
#include "instance_activation.h"
#include "log_capture.h"
#include "main_window.h"
#include "theme/app_theme.h"
#include "tray_icon.h"
#include "wait.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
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
        window.showMinimized();
        window.restore();
        QVERIFY(!window.isMinimized());
    }

    // A start at login ("--hidden") stays in the tray, and the tray's "表示" shows the window;
    // without a tray the window shows at once, since nothing could bring it back.
    void hiddenStartShowsFromTheTray() {
        const AppConfig config = AppConfig::fromBuild();
        ChannelMessenger messenger;
        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window);
        window.showAtStart(true, true);
        QVERIFY(!window.isVisible());
        auto* tray = delegate.findChild<host::TrayIcon*>();
        QVERIFY(tray);
        Q_EMIT tray->showRequested();
        QVERIFY(window.isVisible());

        host::MainWindow noTray;
        noTray.showAtStart(true, false);
        QVERIFY(noTray.isVisible());
        host::MainWindow plain;
        plain.showAtStart(false, true);
        QVERIFY(plain.isVisible());
    }

    void secondStartShowsTheRunningWindow() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("app.activate"));
        QVERIFY(!host::InstanceActivation::activateRunning(name)); // nobody runs yet
        host::InstanceActivation running(name);
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &host::InstanceActivation::activationRequested);
        // The second start is another process; its side is the same blocking call.
        QVERIFY(host::InstanceActivation::activateRunning(name));
        QVERIFY(activated.wait(5000));
        // While it runs, a second program does not take the name...
        host::InstanceActivation second(name);
        QVERIFY(!second.listen());
        // ...but a socket file left behind by a program that is gone is taken over.
        const QString leftBehind = dir.filePath(QStringLiteral("gone.activate"));
        QFile file(leftBehind);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        host::InstanceActivation next(leftBehind);
        QVERIFY(next.listen());
    }

    void trayIconCarriesTheCount() {
        const QColor unread = buildAppTheme().unread;
        const auto badgePixel = [](int count) {
            const QImage image = host::TrayIcon::iconFor(count).pixmap(64, 64).toImage();
            return image.pixelColor(image.width() * 3 / 4, image.height() / 8);
        };
        QVERIFY(badgePixel(0) != unread);
        QCOMPARE(badgePixel(3), unread);
        QCOMPARE(badgePixel(15000), unread); // no cap: any count gets its badge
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

    // The compositor finds the window's icon and launcher through the desktop entry named by
    // the window's app id: the installed entry must carry that very name, and the icon the
    // same. Qt drops one trailing ".desktop" from the desktop file name for the app id.
    void applicationIdNamesTheInstalledDesktopEntry() {
        host::applyApplicationIdentity(AppConfig::fromBuild());
        const QString name = host::desktopEntryName();
        QCOMPARE(name, AppConfig::fromBuild().applicationId);
        QCOMPARE(QGuiApplication::desktopFileName(), name + ".desktop");

        QTemporaryDir prefix;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("VELMIO_CMAKE"),
                      {"--install", qEnvironmentVariable("VELMIO_BINARY_DIR") + "/host", "--prefix",
                       prefix.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QDir entries(prefix.filePath("share/applications"));
        QCOMPARE(entries.entryList({"*.desktop"}, QDir::Files), QStringList{name + ".desktop"});
        QFile entry(entries.filePath(name + ".desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.contains("Icon=" + name));
    }
};

QTEST_MAIN(TestHostWindow)
#include "test_host_window.moc"
