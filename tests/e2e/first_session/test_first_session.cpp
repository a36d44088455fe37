// A first session in a real window on an X display: sign in through the (headless)
// browser, choose a tenant, and see the unread pill of a room light up when another user
// posts; then sign out and in again in the same run and see the next post count on the
// pill. A screenshot of the final window is kept as a test artifact.
#include "artifacts.h"
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/service_providers.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"
#include "widgets/unread_badge.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;
using namespace std::chrono_literals;

class TestFirstSession : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;

    QJsonArray rooms(const QString& token, const QString& tenant) {
        return m_server.request("GET", QStringLiteral("/api/mobile/%1/rooms").arg(tenant), token)
            .json()
            .value(QStringLiteral("rooms"))
            .toArray();
    }

    // A group room both users are in where alice has nothing unread yet.
    qint64 quietSharedRoom(const QString& alice, const QString& bob, const QString& tenant) {
        QSet<qint64> bobs;
        for (const auto& room : rooms(bob, tenant))
            bobs.insert(room[QStringLiteral("id")].toInteger());
        for (const auto& room : rooms(alice, tenant)) {
            const qint64 id = room[QStringLiteral("id")].toInteger();
            if (room[QStringLiteral("type")].toString() == QStringLiteral("group") &&
                room[QStringLiteral("unread_count")].toInteger() == 0 && bobs.contains(id))
                return id;
        }
        return 0;
    }

    void signInAndChooseTheTenant(QWidget& window) {
        QPushButton* login = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (login = test::shownChild<QPushButton>(window, "loginButton")); }, 15s));
        QTest::mouseClick(login, Qt::LeftButton);

        // alice belongs to two tenants, so the program asks which one.
        QWidget* tile = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (tile = test::shownChild<QWidget>(window, "tenantTile-velmio")); }, 30s));
        QTest::mouseClick(tile, Qt::LeftButton);
    }

    void postAsBob(const QString& bob, qint64 roomId, const QString& body) {
        const auto posted = m_server.request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(roomId), bob,
            {{QStringLiteral("body"), body}});
        QCOMPARE(posted.status, 201);
    }

    static bool waitForPill(QWidget& window, const QString& rowName, const QString& text) {
        return test::waitUntil(
            [&] {
                QWidget* current = test::shownChild<QWidget>(window, rowName);
                auto* pill = current ? current->findChild<UnreadBadge*>() : nullptr;
                return pill && pill->text() == text;
            },
            30s);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
    }

    void signInChooseTenantAndSeeTheUnreadPill() {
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

        signInAndChooseTheTenant(window);
        if (QTest::currentTestFailed())
            return;

        const QString alice = m_server.signIn(QStringLiteral("alice@velmio.test"));
        const QString bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        const qint64 roomId = quietSharedRoom(alice, bob, QStringLiteral("velmio"));
        QVERIFY2(roomId > 0, "no quiet room shared by alice and bob");
        const QString rowName = QStringLiteral("roomRow-%1").arg(roomId);
        QVERIFY(test::waitUntil([&] { return test::shownChild<QWidget>(window, rowName); }, 30s));
        QWidget* row = test::shownChild<QWidget>(window, rowName);
        QVERIFY(!row->findChild<UnreadBadge*>());

        postAsBob(bob, roomId, QStringLiteral("こんにちは、アリスさん"));
        QVERIFY(waitForPill(window, rowName, QStringLiteral("1")));

        // Closing the window only hides it, so signing out and in again within one run is
        // the common case: the new session is just as live.
        QWidget* logout = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (logout = test::shownChild<QWidget>(window, "logoutButton")); }, 10s));
        QTest::mouseClick(logout, Qt::LeftButton);
        signInAndChooseTheTenant(window);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitForPill(window, rowName, QStringLiteral("1")));
        postAsBob(bob, roomId, QStringLiteral("おかえりなさい"));
        QVERIFY(waitForPill(window, rowName, QStringLiteral("2")));
        QCoreApplication::processEvents(); // the last layout pass, before the grab
        const QString shot = test::artifactPath(QStringLiteral("first_session.png"));
        QVERIFY(window.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

QTEST_MAIN(TestFirstSession)
#include "test_first_session.moc"
