// A room in a real window on an X display: sign in through the (headless) browser, choose the
// tenant, open a room from the sidebar and see another user's message arrive live in its
// timeline. A screenshot of the window is kept as a test artifact.
#include "artifacts.h"
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/service_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;
using namespace std::chrono_literals;

class TestChatRoomE2e : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
    }

    void openARoomAndReceiveALiveMessage() {
        ProviderContainer container(m_server.clientConfig());
        test::HeadlessSignIn::install(container, QStringLiteral("alice@velmio.test"),
                                      m_sockets.path());
        container.read(authServiceProvider).setLimits({20s, 3s});

        QWidget window;
        window.setWindowTitle(VelmioApp::title());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        applyAppTheme(*qApp, buildAppTheme());
        layout->addWidget(new VelmioApp(container, &window));
        window.resize(1100, 720);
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

        QWidget* row = nullptr;
        const QString rowName = QStringLiteral("roomRow-%1").arg(general);
        QVERIFY(test::waitUntil([&] { return (row = test::shownChild(window, rowName)); }, 30s));
        QTest::mouseClick(row, Qt::LeftButton);
        ChatScreen* screen = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                screen = test::shownChild<ChatScreen>(window, QStringLiteral("ChatScreen"));
                return screen && !screen->model()->isLoading() && screen->model()->isLive();
            },
            30s));
        QCOMPARE(screen->roomId(), general);

        const auto posted = m_server.request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general), bob,
            {{QStringLiteral("body"), QStringLiteral("**ライブ** で届いたメッセージです")}});
        QCOMPARE(posted.status, 201);
        const qint64 id =
            posted.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
        const QString key = QStringLiteral("m%1").arg(id);
        QVERIFY(test::waitUntil([&] { return screen->timeline()->isRowVisible(key); }, 30s));

        // The message and the mark-read reload the lists: the sidebar settles first.
        auto rooms = container.watch(roomsProvider);
        auto dms = container.watch(dmListProvider);
        QVERIFY(test::waitUntil(
            [&] {
                return !rooms.value().isLoading() && !dms.value().isLoading() &&
                       test::shownChild(window, rowName);
            },
            30s));
        QCoreApplication::processEvents(); // the last layout pass, before the grab
        const QString shot = test::artifactPath(QStringLiteral("chat_room.png"));
        QVERIFY(window.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

QTEST_MAIN(TestChatRoomE2e)
#include "test_chat_room_e2e.moc"
