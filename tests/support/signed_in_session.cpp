/*
 * Brings up, in order, a private session bus, a local development server and a provider container
 * pointed at that server, then signs the program's services in and picks the tenant. Every step
 * that fails stores its reason in m_error and returns false at once, leaving the parts already
 * started running until stop() or destruction. m_container stays null until start() gets that far,
 * so container(), waitUntilLive() and anything that reads through the container need a successful
 * start() first. The other helpers talk to the server directly with a token of any demo user,
 * without going through the container.
 */
#include "signed_in_session.h"

#include "container/provider_container.h"
#include "fast_realtime_timings.h"
#include "headless_sign_in.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "services/auth/auth_result.h"
#include "services/auth/auth_service.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QJsonArray>

namespace velmio::test {

SignedInSession::SignedInSession()
    : SignedInSession(Options{}) {}

SignedInSession::SignedInSession(Options options)
    : m_options(std::move(options)) {}

SignedInSession::~SignedInSession() {
    // Tearing down here means a test that forgets stop() still releases the server and the bus.
    stop();
}

void SignedInSession::stop() {
    // The container was built last from the server's config, so it goes first, before the server
    // and the bus it was set up to use.
    m_container.reset();
    m_server.stop();
    m_bus.reset();
}

bool SignedInSession::start() {
    // A fresh bus with no Secret Service on each start, so nothing from an earlier session carries
    // over.
    m_bus = std::make_unique<KeyringFixture>(KeyringFixture::Mode::EmptyBus);
    if (!m_bus->start()) {
        m_error = m_bus->error();
        return false;
    }
    DevServerFixture::Options serverOptions;
    serverOptions.realtime = m_options.realtime;
    serverOptions.extraArguments = m_options.serverArguments;
    if (!m_server.start(serverOptions)) {
        m_error = m_server.errorText();
        return false;
    }
    m_container = std::make_unique<ProviderContainer>(m_server.clientConfig());
    if (m_options.realtime) {
        // With realtime on, the live-sync service is rebuilt with the fast test timings and an
        // hour-long tenant refresh, much longer than a test runs.
        m_container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
    }
    // Caller overrides run after the built-in realtime one and before the first read below, which
    // is the point at which entries start being built.
    if (m_options.overrides)
        m_options.overrides(*m_container);
    // Sign-in goes through the headless helper as the fixed demo user, with its sockets in this
    // object's temporary directory.
    HeadlessSignIn::install(*m_container, QStringLiteral("alice@velmio.test"), m_sockets.path());
    auto& session = m_container->read(authStateProvider);
    // The auth state must stop loading within 15 s before the login below, or start() fails with a
    // fixed message.
    if (!waitUntil([&] { return !session.state().isLoading(); }, std::chrono::seconds(15))) {
        m_error = QStringLiteral("session did not settle");
        return false;
    }
    try {
        auto& auth = m_container->read(authServiceProvider);
        auth.setLimits({20s, 3s});
        // await() gives up after 20 s with std::runtime_error and rethrows any error of the login
        // task; the catch below turns both into m_error.
        const AuthResult me = await(auth.login(QStringLiteral("1.0.0"), "device"), 20s);
        // The login result is pushed into the session state by hand, and the user's id is kept for
        // selfId().
        session.setLoggedIn(me.user, me.tenants, me.appVersions);
        m_selfId = me.user.id;
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    // The tenant is chosen only after login has filled the session, so that choice follows a
    // signed-in state.
    m_container->set(currentTenantCodeProvider, std::optional<QString>(m_tenant));
    return true;
}

QString SignedInSession::path(const QString& rest) const {
    // The tenant goes straight before `rest`, so `rest` should start with a slash: with tenant
    // "t", path("/rooms") gives "/api/mobile/t/rooms".
    return QStringLiteral("/api/mobile/%1%2").arg(m_tenant, rest);
}

QString SignedInSession::tokenOf(const QString& email) {
    return m_server.signIn(email);
}

qint64 SignedInSession::createRoom(const QString& token, const QString& name) {
    // Posts a group room with an empty member list; if the answer has no room.id, toInteger() on
    // the missing value gives 0.
    return m_server
        .request(
            "POST", path(QStringLiteral("/rooms")), token,
            {{QStringLiteral("name"), name}, {QStringLiteral("member_user_ids"), QJsonArray{}}})
        .json()[QStringLiteral("room")][QStringLiteral("id")]
        .toInteger();
}

qint64 SignedInSession::roomNamed(const QString& name) {
    // Each call signs the demo user in again to get a fresh token before asking the server.
    return m_server.roomNamed(m_tenant, tokenOf(QStringLiteral("alice@velmio.test")), name);
}

qint64 SignedInSession::userIdOf(const QString& token) {
    // The me endpoint has no tenant part, so it is built without path().
    return m_server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
        .json()[QStringLiteral("user")][QStringLiteral("id")]
        .toInteger();
}

bool SignedInSession::waitUntilLive(qint64 roomId, std::chrono::milliseconds bound) {
    return waitUntil(
        [&] {
            // Read again on every poll because realtime() can be null until the live service has
            // made its connection.
            auto* realtime = m_container->read(liveSyncProvider).realtime();
            return realtime && realtime->isConnected() &&
                   realtime->subscribedChannels().contains(RealtimeChannels::room(roomId));
        },
        bound);
}

int SignedInSession::requests(const QString& what) {
    // The count is narrowed to int for QCOMPARE against literals.
    return int(m_server.log().count(what));
}

} // namespace velmio::test
