// The whole root against the local server, offscreen: the start building only its first
// screen, a stored session opening on the tenant choice, choosing a tenant, the live subscriptions,
// signing out and in again, notification and push taps, the launcher badge, a revoked token, and
// saving the room order.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "routing/app_router.h"
#include "routing/router_provider.h"
#include "routing/router_view.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "services/notifications/desktop_notifier.h"
#include "services/notifications/push_service.h"
#include "shell/sidebar/group_list_reorderable.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"
#include "widgets/toast.h"
#include "widgets/unread_badge.h"

#include <QChildEvent>
#include <QDBusConnection>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The program's root in a window of desktop width, on its own container. The window is
// declared last, so the root goes before the container it reads from.
struct RunningApp {
    std::unique_ptr<ProviderContainer> container;
    QWidget window;

    explicit RunningApp(std::unique_ptr<ProviderContainer> c)
        : container(std::move(c)) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VelmioApp(*container, &window));
        window.resize(1100, 720);
        window.show();
    }

    QString location() { return container->read(routerProvider).location(); }
    bool showing(const QString& objectName) {
        return test::shownChild(window, objectName) != nullptr;
    }
};

// The screens the router view builds, by object name once they are built ("<gone>" for one
// already thrown away again).
class ScreenLog : public QObject {
public:
    ScreenLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~ScreenLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList names() const {
        QStringList result;
        for (const auto& screen : m_screens)
            result.append(screen ? screen->objectName() : QStringLiteral("<gone>"));
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && qobject_cast<RouterView*>(watched)) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                m_screens.append(child);
        }
        return false;
    }

private:
    QList<QPointer<QObject>> m_screens;
};

// Listens to the launcher-entry badge signal on the session bus, as a dock would.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    QList<qint64> counts;

    bool listen() {
        return QDBusConnection::sessionBus().connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    }

public Q_SLOTS:
    void update(const QString&, const QVariantMap& properties) {
        counts.append(properties.value(QStringLiteral("count")).toLongLong());
    }
};

} // namespace

class TestAppFlow : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;

    std::unique_ptr<ProviderContainer> container() {
        auto c = std::make_unique<ProviderContainer>(m_server.clientConfig());
        test::HeadlessSignIn::install(*c, QStringLiteral("alice@velmio.test"), m_sockets.path());
        c->read(authServiceProvider).setLimits({20s, 3s});
        return c;
    }

    // A stored session of alice's, as a previous run of the program leaves it.
    QString storeSession() {
        auto c = container();
        test::await(c->read(tokenStorageProvider).clear());
        test::await(c->read(authServiceProvider).login("1.0.0", "device"), 20s);
        return test::await(c->read(tokenStorageProvider).readToken()).value_or(QString());
    }

    // Starts the program on the stored session and picks the tenant on the tenant choice.
    std::unique_ptr<RunningApp> openTenant(const QString& code) {
        auto app = std::make_unique<RunningApp>(container());
        const QString tile = QStringLiteral("tenantTile-") + code;
        if (!test::waitUntil([&] { return app->showing(tile); }, 20s))
            return nullptr;
        QTest::mouseClick(test::shownChild(app->window, tile), Qt::LeftButton);
        if (!test::waitUntil([&] { return app->showing(QStringLiteral("HomeShellDesktop")); }, 20s))
            return nullptr;
        return app;
    }

    // bob writes in the first room of his list in "velmio", which alice is in too.
    void bobPostsInAliceRoom(const QString& body) {
        const QString bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        const auto rooms =
            m_server.request("GET", QStringLiteral("/api/mobile/velmio/rooms"), bob).json();
        const qint64 general = rooms[QStringLiteral("rooms")][0][QStringLiteral("id")].toInteger();
        const auto posted = m_server.request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general), bob,
            {{QStringLiteral("body"), body}});
        QCOMPARE(posted.status, 201);
    }

    // Drags the first row of the sidebar's "other groups" list below its last row; gives
    // the ids now shown, in order.
    static QList<qint64> dragFirstRowToTheEnd(QWidget& window) {
        auto* list = test::shownChild<GroupListReorderable>(window, QStringLiteral("otherGroups"));
        const auto rows = list->rows();
        auto* handle = rows.first()->findChild<QWidget*>(QStringLiteral("dragHandle"));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
        const QPoint below = rows.last()->geometry().bottomLeft() + QPoint(5, -2);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFrom(list, below));
        return shownGroupOrder(window);
    }

    static QList<qint64> shownGroupOrder(QWidget& window) {
        QList<qint64> ids;
        auto* list = test::shownChild<GroupListReorderable>(window, QStringLiteral("otherGroups"));
        for (const auto& room : list->items())
            ids.append(room.id);
        return ids;
    }

    QList<qint64> serverGroupOrder(const QString& token) {
        QList<qint64> ids;
        const auto rooms =
            m_server.request("GET", QStringLiteral("/api/mobile/velmio/rooms"), token).json();
        for (const auto& room : rooms[QStringLiteral("rooms")].toArray()) {
            if (room[QStringLiteral("type")].toString() == QStringLiteral("group") &&
                room[QStringLiteral("favorited_at")].toString().isEmpty())
                ids.append(room[QStringLiteral("id")].toInteger());
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
    }

    // The first screen is built once, for the session's first answer: no screen before the
    // router has a place, and no tenant choice for the session while it is still loading.
    void theStartBuildsOnlyItsFirstScreen_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("screen");
        QTest::newRow("signed out") << false << QStringLiteral("LoginScreen");
        QTest::newRow("stored session") << true << QStringLiteral("TenantSelectScreen");
    }

    void theStartBuildsOnlyItsFirstScreen() {
        QFETCH(bool, stored);
        QFETCH(QString, screen);
        if (stored)
            QVERIFY(!storeSession().isEmpty());
        else
            test::await(container()->read(tokenStorageProvider).clear());
        ScreenLog log;
        RunningApp app(container());
        QVERIFY(test::waitUntil([&] { return app.showing(screen); }, 20s));
        QCOMPARE(log.names(), QStringList{screen});
    }

    void storedSessionOpensOnTheTenantChoice() {
        QVERIFY(!storeSession().isEmpty());
        RunningApp app(container());
        QVERIFY(test::waitUntil([&] { return app.showing(QStringLiteral("tenantTile-hoshizora")); },
                                20s));
        QCOMPARE(app.location(), QStringLiteral("/tenants"));
        auto role = [&](const QString& code) {
            return test::shownChild(app.window, QStringLiteral("tenantTile-") + code)
                ->findChild<QLabel*>(QStringLiteral("roleLabel"))
                ->text();
        };
        QCOMPARE(role(QStringLiteral("velmio")), QStringLiteral("オーナー"));
        QCOMPARE(role(QStringLiteral("hoshizora")), QStringLiteral("メンバー"));
        // The seeded history leaves alice unread messages in her main tenant.
        QVERIFY(test::shownChild(app.window, QStringLiteral("tenantTile-velmio"))
                    ->findChild<UnreadBadge*>());
    }

    void choosingATenantOpensTheRoomsAndStoresIt() {
        QVERIFY(!storeSession().isEmpty());
        auto app = openTenant(QStringLiteral("hoshizora"));
        QVERIFY(app);
        QCOMPARE(app->location(), QStringLiteral("/rooms"));
        auto* name = test::shownChild<QLabel>(app->window, QStringLiteral("tenantName"));
        QVERIFY(test::waitUntil([&] { return name->text() == QStringLiteral("星空デザイン"); }));
        QCOMPARE(test::await(app->container->read(tokenStorageProvider).readTenant()),
                 std::optional<QString>(QStringLiteral("hoshizora")));
        // The other tenant's unread messages show on the tenant tile.
        QVERIFY(test::waitUntil([&] { return app->showing(QStringLiteral("otherTenantsBadge")); },
                                10s));
    }

    // Both lists fire twice (the cached value, then the fresh load), and they are read again
    // once the user's channel is live: still every channel is subscribed once.
    void theShellSubscribesEveryChannelOnce() {
        QVERIFY(!storeSession().isEmpty());
        test::LogCapture log;
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        QSet<qint64> rooms;
        QVERIFY(test::waitUntil(
            [&] {
                for (auto* row : app->window.findChildren<SidebarRoomRow*>())
                    rooms.insert(row->roomId());
                return rooms.size() >= 8; // alice's groups and DMs of the seed
            },
            10s));
        const QString prefix = QStringLiteral("[Realtime] subscribed: ");
        QStringList expected = {prefix + QStringLiteral("presence-online")};
        for (const qint64 id : std::as_const(rooms))
            expected.append(prefix + QStringLiteral("private-room.%1").arg(id));
        QVERIFY(test::waitUntil(
            [&] {
                return std::all_of(expected.cbegin(), expected.cend(),
                                   [&](const QString& line) { return log.lines().contains(line); });
            },
            15s));
        for (const QString& line : std::as_const(expected))
            QCOMPARE(log.lines().count(line), 1);
        QCOMPARE(log.count(prefix + QStringLiteral("private-user.")), 1);
    }

    // Signing out ends on the login screen; signing in again in the same run gets a live
    // connection of its own: the user's channel is subscribed anew and a post by someone
    // else reaches the unread totals.
    void signingOutAndInAgainKeepsTheDataLive() {
        QVERIFY(!storeSession().isEmpty());
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        QWidget* logout = test::shownChild(app->window, QStringLiteral("logoutButton"));
        QTest::mouseClick(logout, Qt::LeftButton);
        // While the session ends the sidebar takes no more clicks and shows that it works.
        QVERIFY(!logout->isEnabled());
        QVERIFY(app->showing(QStringLiteral("logoutProgress")));
        QVERIFY(test::waitUntil([&] { return app->showing(QStringLiteral("LoginScreen")); }, 20s));
        QCOMPARE(app->location(), QStringLiteral("/login"));
        QCOMPARE(test::await(app->container->read(tokenStorageProvider).readToken()),
                 std::optional<QString>());
        QVERIFY(!app->container->read(liveSyncProvider).realtime());
        // The sign-out ends once the identity provider's end-of-session page has redirected
        // back; a sign-in started before that would lose its redirect to that wait.
        auto* browser =
            dynamic_cast<test::HeadlessSignIn*>(&app->container->read(browserOpenerProvider));
        QVERIFY(browser);
        QVERIFY(test::waitUntil([&] { return browser->delivered() == 1; }, 20s));

        test::LogCapture log;
        QTest::mouseClick(test::shownChild(app->window, QStringLiteral("loginButton")),
                          Qt::LeftButton);
        const QString tile = QStringLiteral("tenantTile-velmio");
        QVERIFY(test::waitUntil([&] { return app->showing(tile); }, 30s));
        QTest::mouseClick(test::shownChild(app->window, tile), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return app->showing(QStringLiteral("HomeShellDesktop")); }));
        QVERIFY(test::waitUntil(
            [&] { return log.contains(QStringLiteral("[Realtime] subscribed: private-user.")); },
            15s));
        auto total = app->container->watch(totalUnreadProvider);
        QVERIFY(test::waitUntil([&] { return total.value() > 0; }, 10s));
        const qint64 before = total.value();
        bobPostsInAliceRoom(QStringLiteral("また来ました"));
        QVERIFY(test::waitUntil([&] { return total.value() == before + 1; }, 15s));
    }

    void signingOutFromTheTenantChoiceShowsTheWait() {
        QVERIFY(!storeSession().isEmpty());
        RunningApp app(container());
        QVERIFY(test::waitUntil([&] { return app.showing(QStringLiteral("TenantSelectScreen")); },
                                20s));
        QWidget* logout = test::shownChild(app.window, QStringLiteral("tenantLogoutButton"));
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        QVERIFY(!logout->isEnabled());
        QVERIFY(app.showing(QStringLiteral("tenantLogoutProgress")));
        QVERIFY(test::waitUntil([&] { return app.showing(QStringLiteral("LoginScreen")); }, 20s));
    }

    void notificationAndPushTapsOpenTheirPlace() {
        QVERIFY(!storeSession().isEmpty());
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        DesktopNotifier::tapHandler()({{QStringLiteral("room_id"), QStringLiteral("3")}});
        QCOMPARE(app->location(), QStringLiteral("/rooms/3"));
        auto& push = app->container->read(pushServiceProvider);
        test::LogCapture logs;
        push.onNavigate(QStringLiteral("/rooms/abc")); // opens nothing: the room stays
        DesktopNotifier::tapHandler()({{QStringLiteral("room_id"), QStringLiteral("x?y")}});
        QCOMPARE(app->location(), QStringLiteral("/rooms/3"));
        QVERIFY(!app->showing(QStringLiteral("routeErrorScreen")));
        QCOMPARE(logs.count(QStringLiteral("[main] Tap to /rooms/abc ignored")), 1);
        QCOMPARE(logs.count(QStringLiteral("[main] Tap to /rooms/x ignored")), 1);
        push.onNavigate(QStringLiteral("/search"));
        QCOMPARE(app->location(), QStringLiteral("/search"));
    }

    // The badge takes settled totals only, each change once: no sums of half-loaded lists
    // on the way in, and one more for a new message.
    void unreadTotalReachesTheLauncherBadge() {
        LauncherListener launcher;
        QVERIFY(launcher.listen());
        const QString token = storeSession();
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        auto total = app->container->watch(totalUnreadProvider);
        QVERIFY(test::waitUntil(
            [&] {
                return !launcher.counts.isEmpty() && launcher.counts.last() == total.value() &&
                       total.value() > 0;
            },
            10s));
        const qint64 before = launcher.counts.last();
        QCOMPARE(launcher.counts, QList<qint64>{before});
        // Another user writes in a room alice is in: the badge counts one more, once.
        bobPostsInAliceRoom(QStringLiteral("もう一件"));
        QVERIFY(test::waitUntil([&] { return launcher.counts.last() == before + 1; }, 15s));
        QTest::qWait(500); // longer than the badge's settle time: any repeat would be here
        QCOMPARE(launcher.counts, QList<qint64>({before, before + 1}));
    }

    void aRevokedTokenSignsOutOnTheNextRequest() {
        const QString token = storeSession();
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        // The token dies on the server; the next list reload meets a 401.
        QCOMPARE(m_server.request("POST", QStringLiteral("/api/mobile/auth/logout"), token).status,
                 200);
        bobPostsInAliceRoom(QStringLiteral("届きますか"));
        QVERIFY(test::waitUntil([&] { return app->showing(QStringLiteral("LoginScreen")); }, 20s));
        QCOMPARE(app->location(), QStringLiteral("/login"));
        // The dead token stays stored until the next sign-in or start replaces it.
    }

    // Runs last: it stops the server.
    void reorderIsSavedAndAFailedSaveSaysSo() {
        const QString token = storeSession();
        auto app = openTenant(QStringLiteral("velmio"));
        QVERIFY(app);
        QVERIFY(test::waitUntil([&] { return app->showing(QStringLiteral("otherGroups")); }, 10s));
        const QList<qint64> dragged = dragFirstRowToTheEnd(app->window);
        if (!test::waitUntil([&] { return serverGroupOrder(token) == dragged; }, 10s))
            QCOMPARE(serverGroupOrder(token), dragged);

        m_server.stop();
        const QList<qint64> again = dragFirstRowToTheEnd(app->window);
        QVERIFY(again != dragged);
        QVERIFY(test::waitUntil(
            [&] {
                const Toast* toast = Toast::current(&app->window);
                return toast && toast->text() == QStringLiteral("並び順の保存に失敗しました");
            },
            15s));
        QCOMPARE(shownGroupOrder(app->window), again); // the dragged order stays on screen
    }
};

QTEST_MAIN(TestAppFlow)
#include "test_app_flow.moc"
