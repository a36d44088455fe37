// The whole path of a notification in a real window: another user posts through the local
// server, the live event reaches the signed-in program, the host hands a notification to a
// real daemon, and clicking it there opens the room at that message.
#include "app_delegate.h"
#include "channel/channel_messenger.h"
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "main_window.h"
#include "notification_daemon_fixture.h"
#include "providers/host_channels.h"
#include "providers/service_providers.h"
#include "routing/app_router.h"
#include "routing/router_provider.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;
using namespace std::chrono_literals;

class TestHostNotificationsE2e : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::NotificationDaemonFixture m_daemon{&m_keyring};
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        QVERIFY2(m_daemon.start(), qPrintable(m_daemon.error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
    }

    void messageOfAnotherUserNotifiesAndClickOpensIt() {
        const AppConfig config = m_server.clientConfig();
        ChannelMessenger messenger;
        ProviderContainer container(config);
        container.overrideWith(hostChannelsProvider, [&messenger](ProviderContainer& c) {
            return std::make_unique<HostChannels>(c.config(), &messenger);
        });
        test::HeadlessSignIn::install(container, QStringLiteral("alice@velmio.test"),
                                      m_sockets.path());
        container.read(authServiceProvider).setLimits({20s, 3s});

        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window);
        applyAppTheme(*qApp, buildAppTheme());
        auto* layout = new QVBoxLayout(window.libraryContainer());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VelmioApp(container, window.libraryContainer()));
        delegate.registerChannels();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPushButton* login = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (login = test::shownChild<QPushButton>(window, "loginButton")); }, 15s));
        QTest::mouseClick(login, Qt::LeftButton);
        QWidget* tile = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (tile = test::shownChild<QWidget>(window, "tenantTile-velmio")); }, 30s));
        QTest::mouseClick(tile, Qt::LeftButton);

        const QString bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        qint64 general = 0;
        for (const auto& room : m_server.request("GET", "/api/mobile/velmio/rooms", bob)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("name")].toString() == QStringLiteral("全体"))
                general = room[QStringLiteral("id")].toInteger();
        }
        QVERIFY(general > 0);
        // The room's row shows once the lists are in and its channel is held.
        const QString rowName = QStringLiteral("roomRow-%1").arg(general);
        QVERIFY(test::waitUntil([&] { return test::shownChild(window, rowName) != nullptr; }, 30s));
        AppRouter& router = container.read(routerProvider);
        QVERIFY(!router.location().startsWith(QStringLiteral("/rooms/")));

        const qsizetype before = m_daemon.calls().size();
        QList<test::NotifyCall> calls;
        qint64 id = 0;
        // The first post may race the room's subscription; a later one is live for sure.
        QVERIFY(test::waitUntil(
            [&] {
                const auto posted = m_server.request(
                    "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general),
                    bob, {{QStringLiteral("body"), QStringLiteral("通知の\nテスト")}});
                id = posted.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
                return test::waitUntil([&] { return (calls = m_daemon.calls()).size() > before; },
                                       3s);
            },
            30s));
        const test::NotifyCall& shown = calls.at(before);
        QVERIFY2(shown.title.startsWith(QStringLiteral("[全体] ")), qPrintable(shown.title));
        QCOMPARE(shown.body, QStringLiteral("通知の テスト"));
        QCOMPARE(shown.actions.value(0), QStringLiteral("default"));
        // The sender's avatar, fetched from the server, travels as the picture.
        QVERIFY(shown.hintNames.contains(QStringLiteral("image-data")));

        window.hide();
        QVERIFY(test::waitUntil([&] { return m_daemon.clickNewest(); }, 10s));
        const QString expected = QStringLiteral("/rooms/%1").arg(general);
        QVERIFY(test::waitUntil([&] { return router.location() == expected; }, 10s));
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestHostNotificationsE2e)
#include "test_host_notifications_e2e.moc"
