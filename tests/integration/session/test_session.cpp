// The session against the local server: sign-in in a (headless) browser, the restore at
// start, a 401 anywhere, and logout with and without the server.
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Points both the API and the identity provider at one server, so sign-in and API calls go to the
// same place, whether that is the local server or an unreachable address.
AppConfig configFor(const QUrl& server) {
    AppConfig config = AppConfig::fromBuild();
    config.apiBaseUrl = server;
    config.identityBaseUrl = server;
    return config;
}

// An address where nothing listens: a free port, closed again at once.
QUrl unreachableUrl() {
    // Port 0 lets the system pick a free port; closing the listener right away leaves the port
    // with nothing listening, so requests to it fail.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// The session has finished its restore once its state is no longer loading.
bool settled(AuthStateNotifier& session) {
    return !session.state().isLoading();
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    // Every headless browser installed by container() is given this same directory.
    QTemporaryDir m_sockets;

    // A fresh container for the given server, whose browser opener is the headless sign-in for
    // email, with the auth service limits every test here uses.
    std::unique_ptr<ProviderContainer>
    container(const QUrl& server, const QString& email = QStringLiteral("alice@velmio.test")) {
        auto c = std::make_unique<ProviderContainer>(configFor(server));
        test::HeadlessSignIn::install(*c, email, m_sockets.path());
        c->read(authServiceProvider).setLimits({20s, 3s});
        return c;
    }

    // The stored values, as a fresh start of the program would find them.
    void store(const QUrl& server, std::optional<QString> token, std::optional<QString> tenant) {
        // A separate container on the same server's configuration; clearing first makes an absent
        // token or tenant really absent, whatever an earlier test left behind.
        ProviderContainer c(configFor(server));
        auto& tokens = c.read(tokenStorageProvider);
        test::await(tokens.clear());
        if (token)
            test::await(tokens.writeToken(*token));
        if (tenant)
            test::await(tokens.writeTenant(*tenant));
    }

    // Logs in through the headless browser in a container of its own and returns the token that
    // login stored, or an empty string if none was stored.
    QString signIn(const QString& email) {
        auto c = container(m_server.baseUrl(), email);
        test::await(c->read(authServiceProvider).login("1.0.0", "device"), 20s);
        return test::await(c->read(tokenStorageProvider).readToken()).value_or(QString());
    }

    // Starts the program's session from what is stored and runs its restore to the end.
    std::unique_ptr<ProviderContainer> restore(const QUrl& server) {
        // The session provider is replaced by a plain notifier on this container, and its
        // bootstrap is awaited here, so callers go on only after the restore has finished or 15 s
        // have passed.
        auto c = container(server);
        c->overrideWith(authStateProvider, [](ProviderContainer& container) {
            return std::make_unique<AuthStateNotifier>(container);
        });
        test::await(c->read(authStateProvider).bootstrap(), 15s);
        return c;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    // Alice has two tenants. The stored token must be the one the service uses, since fetchMe with
    // it returns the same user.
    void signInInTheBrowserStoresTheToken() {
        auto c = container(m_server.baseUrl());
        const AuthResult result =
            test::await(c->read(authServiceProvider).login("1.0.0", "device"), 20s);
        QCOMPARE(result.user.email, QStringLiteral("alice@velmio.test"));
        QCOMPARE(result.tenants.size(), 2);
        const auto token = test::await(c->read(tokenStorageProvider).readToken());
        QVERIFY(token && !token->isEmpty());
        const AuthResult me = test::await(c->read(authServiceProvider).fetchMe());
        QCOMPARE(me.user.id, result.user.id);
    }

    void withoutTokenNoRequestIsMade() {
        // Clearing the store first means the restore below has neither a token nor a tenant.
        store(m_server.baseUrl(), std::nullopt, std::nullopt);
        test::LogCapture capture;
        // Nothing listens there: any request would fail and log an "[API]" line. The
        // session as the program makes it restores itself.
        auto c = container(unreachableUrl());
        auto& session = c->read(authStateProvider);
        // The session here is the one the container creates; it restores by itself, and the test
        // only waits for that to finish.
        QVERIFY(test::waitUntil([&] { return settled(session); }));
        QVERIFY(!session.snapshot().isSignedIn());
        QCOMPARE(capture.count(QStringLiteral("[API]")), 0);
    }

    // A stored tenant that belongs to the account is kept; with two tenants and none stored, none
    // is chosen; with one tenant, that tenant is chosen even if another one is stored.
    void restoreChoosesTheTenant_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("storedTenant");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("stored tenant of two") << "alice@velmio.test"
                                              << "hoshizora"
                                              << "hoshizora";
        QTest::newRow("two tenants, none stored") << "alice@velmio.test"
                                                  << ""
                                                  << "";
        QTest::newRow("single tenant, another stored") << "bob@velmio.test"
                                                       << "hoshizora"
                                                       << "velmio";
    }

    void restoreChoosesTheTenant() {
        QFETCH(QString, email);
        QFETCH(QString, storedTenant);
        QFETCH(QString, chosen);
        const QString token = signIn(email);
        QVERIFY(!token.isEmpty());
        // An empty storedTenant cell means no tenant is stored at all, not an empty code.
        store(m_server.baseUrl(), token,
              storedTenant.isEmpty() ? std::nullopt : std::optional(storedTenant));

        // The capture starts before the restore, so each push skip line counts once: a restore
        // sets up the push service once and registers the token once.
        test::LogCapture capture;
        auto c = restore(m_server.baseUrl());
        QVERIFY(c->read(authStateProvider).snapshot().isSignedIn());
        // value_or maps "no tenant chosen" to the empty string used in the data rows.
        QCOMPARE(c->read(currentTenantCodeProvider).value_or(QString()), chosen);
        // The single tenant is chosen, not stored: the stored value stays as it was.
        QCOMPARE(test::await(c->read(tokenStorageProvider).readTenant()).value_or(QString()),
                 storedTenant);
        QCOMPARE(
            capture.count(QStringLiteral("[PushService] init skipped: Firebase not configured")),
            1);
        QCOMPARE(capture.count(QStringLiteral(
                     "[PushService] registerToken skipped: Firebase not configured")),
                 1);
    }

    // A token the server rejects during restore leaves the user signed out and clears both the
    // token and the tenant; a 401 after restore, below, keeps the token.
    void rejectedTokenClearsTheStore() {
        store(m_server.baseUrl(), QStringLiteral("not-a-token"), QStringLiteral("velmio"));
        auto c = restore(m_server.baseUrl());
        QVERIFY(!c->read(authStateProvider).snapshot().isSignedIn());
        QCOMPARE(test::await(c->read(tokenStorageProvider).readToken()), std::nullopt);
        QCOMPARE(test::await(c->read(tokenStorageProvider).readTenant()), std::nullopt);
    }

    // Choosing another tenant recomputes the watched tenant data at once.
    void tenantChangeRecomputesWatchedEntries() {
        const QString token = signIn(QStringLiteral("alice@velmio.test"));
        store(m_server.baseUrl(), token, QStringLiteral("velmio"));
        auto c = restore(m_server.baseUrl());
        // Watching keeps the rooms entry alive and recomputed whenever its inputs change.
        auto rooms = c->watch(roomsProvider);
        QVERIFY(test::waitUntil(
            [&] { return rooms.value().hasValue() && !rooms.value().isLoading(); }));
        const QList<Room> first = *rooms.value().value();
        QVERIFY(!first.isEmpty());

        // Setting the tenant starts the recompute at once: the entry is loading right after the
        // call and still holds the old list.
        c->set(currentTenantCodeProvider, QStringLiteral("hoshizora"));
        QVERIFY(rooms.value().isLoading());
        QCOMPARE(rooms.value().value()->size(), first.size()); // the old list stays meanwhile
        QVERIFY(test::waitUntil([&] { return !rooms.value().isLoading(); }));
        QVERIFY(!rooms.value().hasError());
        // The first room differs, so the list now comes from the other tenant.
        QVERIFY(rooms.value().value()->first().id != first.first().id);
    }

    // A 401 on any request ends the session at once but leaves the token stored.
    void unauthorisedAnswerSignsOut() {
        const QString token = signIn(QStringLiteral("alice@velmio.test"));
        store(m_server.baseUrl(), token, QStringLiteral("velmio"));
        auto c = restore(m_server.baseUrl());
        auto& session = c->read(authStateProvider);
        QVERIFY(session.snapshot().isSignedIn());
        auto rooms = c->watch(roomsProvider);
        QVERIFY(test::waitUntil([&] { return rooms.value().hasValue(); }));

        // The server forgets the token (signed out elsewhere).
        QCOMPARE(m_server.request("POST", "/api/mobile/auth/logout", token).status, 200);
        // Invalidating forces a new rooms request with the stale token; its 401 is what ends the
        // session.
        c->invalidate(roomsProvider);
        QVERIFY(test::waitUntil([&] { return !session.snapshot().isSignedIn(); }));
        // The session ends and the chosen tenant goes with it, but the token stays stored, unlike
        // in rejectedTokenClearsTheStore.
        QCOMPARE(c->read(currentTenantCodeProvider), std::nullopt);
        QCOMPARE(test::await(c->read(tokenStorageProvider).readToken()).value_or(QString()), token);
    }

    void logoutEndsTheSessionEverywhere() {
        const QString token = signIn(QStringLiteral("alice@velmio.test"));
        store(m_server.baseUrl(), token, QStringLiteral("velmio"));
        auto c = restore(m_server.baseUrl());
        // The browser opener is the HeadlessSignIn that container() installed; the cast reaches it
        // through QObject.
        auto* browser = qobject_cast<test::HeadlessSignIn*>(
            dynamic_cast<QObject*>(&c->read(browserOpenerProvider)));
        QVERIFY(browser);
        // Counting before logout lets the check below show that exactly one end-of-session
        // redirect came back.
        const int delivered = browser->delivered();

        test::LogCapture capture;
        test::await(c->read(authStateProvider).logout(), 20s);
        QVERIFY(!c->read(authStateProvider).snapshot().isSignedIn());
        QCOMPARE(c->read(currentTenantCodeProvider), std::nullopt);
        QCOMPARE(test::await(c->read(tokenStorageProvider).readToken()), std::nullopt);
        QCOMPARE(browser->delivered(), delivered + 1); // the end-of-session redirect came back
        QCOMPARE(capture.count(QStringLiteral("[AuthService] SSO logout cancelled/failed")), 0);
        // The old token now gets a 401, so logout also ended the session on the server.
        QCOMPARE(m_server.request("GET", "/api/mobile/auth/me", token).status, 401);
    }

    void logoutWithServerUnreachableStillClearsTheStore() {
        const QString token = signIn(QStringLiteral("alice@velmio.test"));
        const QUrl unreachable = unreachableUrl();
        // The token and the tenant are stored for the unreachable address, and the container that
        // logs out uses the same address.
        store(unreachable, token, QStringLiteral("velmio"));
        auto c = container(unreachable);
        // A 1 s second limit here instead of the 3 s used elsewhere.
        c->read(authServiceProvider).setLimits({20s, 1s});

        test::LogCapture capture;
        test::await(c->read(authStateProvider).logout(), 20s);
        QVERIFY(!c->read(authStateProvider).snapshot().isSignedIn());
        QCOMPARE(test::await(c->read(tokenStorageProvider).readToken()), std::nullopt);
        // Logout still tries the end-of-session page at the unreachable address and logs that
        // attempt once, followed by one failure line, yet the token is cleared anyway.
        QCOMPARE(capture.count(QStringLiteral("[AuthService] SSO logout: ") +
                               unreachable.toString() +
                               QStringLiteral("/auth/mobile-logout?post_logout_redirect_uri=")),
                 1);
        QCOMPARE(capture.count(QStringLiteral("[AuthService] SSO logout cancelled/failed: ")), 1);
    }
};

// The session tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
