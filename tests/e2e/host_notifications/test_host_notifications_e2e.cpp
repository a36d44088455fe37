// The whole path of a notification in a real window: another user posts through the local
// server, the live event reaches the signed-in program, the host hands a notification to a
// real daemon, and clicking it there opens the room at that message.
#include "app_delegate.h"
#include "channel/channel_messenger.h"
#include "container/provider_container.h"
#include "main_window.h"
#include "notification_daemon_fixture.h"
#include "providers/host_channels.h"
#include "providers/service_providers.h"
#include "routing/app_router.h"
#include "routing/router_provider.h"
#include "signed_in_window.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestHostNotificationsE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;
    test::NotificationDaemonFixture m_daemon{&m_parts.keyring()};

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText()));
        QVERIFY2(m_daemon.start(), qPrintable(m_daemon.error()));
    }

    void messageOfAnotherUserNotifiesAndClickOpensIt() {
        test::DevServerFixture& server = m_parts.server();
        const AppConfig config = server.clientConfig();
        ChannelMessenger messenger;
        ProviderContainer container(config);
        container.overrideWith(hostChannelsProvider, [&messenger](ProviderContainer& c) {
            return std::make_unique<HostChannels>(c.config(), &messenger);
        });
        m_parts.prepare(container);

        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window);
        test::SignedInWindow::mount(container, window.libraryContainer());
        delegate.registerChannels();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::SignedInWindow::signIn(window));

        const QString bob = server.signIn(QStringLiteral("bob@velmio.test"));
        const qint64 general =
            server.roomNamed(QStringLiteral("velmio"), bob, QStringLiteral("全体"));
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
                const auto posted = server.request(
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
