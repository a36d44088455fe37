// A notification click raises the window with the activation token the notification service
// sent for it (a stand-in service on a private bus): on Wayland the compositor grants the
// focus only with that token, and a spent one must not linger for later activations.
#include "activation_token_scope.h"
#include "app_delegate.h"
#include "application_identity.h"
#include "channel/channel_messenger.h"
#include "config/app_config.h"
#include "keyring_fixture.h"
#include "main_window.h"
#include "raise_recorder.h"
#include "stand_in_notification_service.h"
#include "wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestNotificationActivation : public QObject {
    Q_OBJECT

    test::KeyringFixture m_bus{test::KeyringFixture::Mode::EmptyBus};
    std::unique_ptr<test::StandInNotificationService> m_service;
    AppConfig m_config = AppConfig::fromBuild();
    std::unique_ptr<ChannelMessenger> m_messenger;
    std::unique_ptr<host::MainWindow> m_window;
    std::unique_ptr<host::AppDelegate> m_delegate;
    std::unique_ptr<MethodChannel> m_notify;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
        m_service = std::make_unique<test::StandInNotificationService>(m_bus.busAddress());
        QVERIFY2(m_service->start(), qPrintable(m_service->error()));
        host::applyApplicationIdentity(m_config);
        m_messenger = std::make_unique<ChannelMessenger>();
        m_window = std::make_unique<host::MainWindow>();
        m_delegate =
            std::make_unique<host::AppDelegate>(m_config, m_messenger.get(), m_window.get());
        m_delegate->registerChannels();
        m_notify = std::make_unique<MethodChannel>(m_config.channelName("/notify"),
                                                   m_messenger.get(), ChannelSide::Library);
    }

    void cleanupTestCase() {
        m_delegate.reset();
        m_window.reset();
    }

    // Each click is on the same notification; a click without a token is one from a
    // service that sends none.
    void clickRaisesWithItsToken_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("token sent with the click") << QStringList{"token-a"};
        QTest::newRow("service sends no token") << QStringList{""};
        QTest::newRow("a token serves one click only") << QStringList{"token-b", ""};
        QTest::newRow("each click its own token") << QStringList{"token-c", "token-d"};
    }

    void clickRaisesWithItsToken() {
        QFETCH(QStringList, clicks);
        QSignalSpy posted(m_delegate.get(), &host::AppDelegate::notificationPosted);
        QVariantMap arguments{
            {"title", "[Dev] bob"}, {"body", "hi"}, {"payload", QVariantMap{{"room_id", "12"}}}};
        test::await(m_notify->invokeMethod("show", arguments));
        QVERIFY(test::waitUntil([&] { return !posted.isEmpty(); }));
        const uint id = posted.first().first().toUInt();
        QVERIFY(id != 0);
        // The service shows the icon of the entry the window's app id names.
        QCOMPARE(m_service->desktopEntries().value(int(id) - 1), m_config.applicationId);

        test::RaiseRecorder recorder;
        m_window->installEventFilter(&recorder);
        for (const QString& token : clicks) {
            m_window->hide();
            const qsizetype raises = recorder.tokens.size();
            m_service->click(id, token);
            QVERIFY(test::waitUntil([&] { return recorder.tokens.size() > raises; }));
            QVERIFY(m_window->isVisible());
            QCOMPARE(recorder.tokens.last(), token);
            // Nothing started later (a browser, the installer) inherits a spent token.
            QVERIFY(!qEnvironmentVariableIsSet(host::ActivationTokenScope::variable));
        }
        m_window->removeEventFilter(&recorder);
    }

    // A token belongs to its own notification, and only while that one is on screen.
    void tokenOfAnotherOrClosedNotificationIsNotUsed() {
        QSignalSpy posted(m_delegate.get(), &host::AppDelegate::notificationPosted);
        test::await(m_notify->invokeMethod("show", QVariantMap{{"title", "closed"}}));
        test::await(m_notify->invokeMethod("show", QVariantMap{{"title", "open"}}));
        QVERIFY(test::waitUntil([&] { return posted.size() == 2; }));
        const uint closed = posted.at(0).first().toUInt();
        const uint open = posted.at(1).first().toUInt();
        m_service->CloseNotification(closed);

        test::RaiseRecorder recorder;
        m_window->installEventFilter(&recorder);
        m_window->hide();
        m_service->click(closed, QStringLiteral("token-late"));
        // Signals arrive in order: once the second click raised the window, the first was seen.
        m_service->click(open, QString());
        QVERIFY(test::waitUntil([&] { return !recorder.tokens.isEmpty(); }));
        QCOMPARE(recorder.tokens, QStringList{QString()});
        m_window->removeEventFilter(&recorder);
    }
};

QTEST_MAIN(TestNotificationActivation)
#include "test_notification_activation.moc"
