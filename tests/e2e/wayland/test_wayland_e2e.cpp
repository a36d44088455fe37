// The program natively on Wayland, in a private headless Weston session: the host window
// signs in through the (headless) browser and shows the home shell; the compositor knows the
// window by the desktop entry's name; a notification click raises it with the activation
// token the notification service handed over (a stand-in service on the private bus).
#include "app_delegate.h"
#include "application_identity.h"
#include "artifacts.h"
#include "channel/channel_messenger.h"
#include "config/app_config.h"
#include "container/provider_container.h"
#include "main_window.h"
#include "raise_recorder.h"
#include "signed_in_window.h"
#include "stand_in_notification_service.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

// The test functions share one window, container and delegate, so
// notificationClickRaisesWithTheToken relies on the window that signsInAndShowsTheHomeShell has
// already signed in and shown.
class TestWaylandE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;
    // Runs on the keyring fixture's bus, where the program looks for the notification service.
    std::unique_ptr<test::StandInNotificationService> m_notifications;
    AppConfig m_config = AppConfig::fromBuild();
    std::unique_ptr<ChannelMessenger> m_messenger;
    std::unique_ptr<host::MainWindow> m_window;
    std::unique_ptr<host::AppDelegate> m_delegate;
    std::unique_ptr<ProviderContainer> m_container;

    // What the compositor logged of the Wayland protocol so far.
    static QByteArray compositorLog() {
        // Gives empty text when the log cannot be opened, so the app-id check then fails and shows
        // no calls seen.
        QFile log(qEnvironmentVariable("VELMIO_WESTON_LOG"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The steps run in dependency order. m_parts must start before the notification service can
    // take its bus address. The delegate is given the messenger and the window, and then registers
    // its channels. The container gets the local server's client config, is prepared by m_parts,
    // and is mounted into the window's library container.
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText()));
        m_notifications =
            std::make_unique<test::StandInNotificationService>(m_parts.keyring().busAddress());
        QVERIFY2(m_notifications->start(), qPrintable(m_notifications->error()));
        host::applyApplicationIdentity(m_config);
        m_messenger = std::make_unique<ChannelMessenger>();
        m_window = std::make_unique<host::MainWindow>();
        m_delegate =
            std::make_unique<host::AppDelegate>(m_config, m_messenger.get(), m_window.get());
        m_delegate->registerChannels();
        m_container = std::make_unique<ProviderContainer>(m_parts.server().clientConfig());
        m_parts.prepare(*m_container);
        test::SignedInWindow::mount(*m_container, m_window->libraryContainer());
    }

    // The delegate goes first, since it was given the window. The container goes last, after the
    // screens mounted from it.
    void cleanupTestCase() {
        m_delegate.reset();
        m_window.reset();
        m_container.reset();
    }

    void signsInAndShowsTheHomeShell() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(test::SignedInWindow::signIn(*m_window));
        QVERIFY(test::waitUntil(
            [&] { return test::shownChild<QWidget>(*m_window, "HomeShellDesktop"); }, 30s));
        // The compositor maps the window to the installed entry, "<application id>.desktop",
        // by its app id.
        const QByteArray appId = "set_app_id(\"" + m_config.applicationId.toUtf8() + "\")";
        const QByteArray log = compositorLog();
        QByteArrayList seen;
        for (const QByteArray& line : log.split('\n')) {
            if (line.contains("set_app_id("))
                seen << line.mid(line.indexOf("set_app_id("));
        }
        QVERIFY2(log.contains(appId),
                 ("expected " + appId + ", seen: " + seen.join(", ")).constData());
        QCoreApplication::processEvents(); // the last layout pass, before the grab
        const QString shot = test::artifactPath(QStringLiteral("wayland_home.png"));
        // Saved as a test artifact, and its path is logged so the image can be found after the
        // run.
        QVERIFY(m_window->grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }

    // A library-side channel on the same messenger reaches the delegate that registerChannels set
    // up.
    void notificationClickRaisesWithTheToken() {
        MethodChannel notify(m_config.channelName("/notify"), m_messenger.get(),
                             ChannelSide::Library);
        QSignalSpy posted(m_delegate.get(), &host::AppDelegate::notificationPosted);
        test::await(
            notify.invokeMethod("show", QVariantMap{{"title", "[Dev] bob"},
                                                    {"payload", QVariantMap{{"room_id", "1"}}}}));
        QVERIFY(test::waitUntil([&] { return !posted.isEmpty(); }));
        const uint id = posted.first().first().toUInt();
        QVERIFY(id != 0);
        // The id comes from the first notificationPosted argument. The check reads summaries at id
        // - 1, so it expects ids to count from 1 in posting order.
        QCOMPARE(m_notifications->summaries().value(int(id) - 1), QStringLiteral("[Dev] bob"));

        // The window is hidden, and the test waits until it is no longer exposed, so exposure
        // afterwards can only come from the click raising it.
        m_window->hide();
        QVERIFY(test::waitUntil([&] { return !m_window->windowHandle()->isExposed(); }));
        test::RaiseRecorder recorder;
        // The recorder is installed before the click so the token that comes with the raise is
        // captured.
        m_window->installEventFilter(&recorder);
        m_notifications->click(id, QStringLiteral("wayland-click-token"));
        QVERIFY(test::waitUntil([&] { return !recorder.tokens.isEmpty(); }, 10s));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(recorder.tokens, QStringList{"wayland-click-token"});
        // The activation token must reach the window and must not be left behind in the
        // environment.
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        m_window->removeEventFilter(&recorder);
    }
};

QTEST_MAIN(TestWaylandE2e)
#include "test_wayland_e2e.moc"
