#include "providers/auth_state_notifier.h"

#include "core/log.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "services/api/api_error.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "services/notifications/push_service.h"
#include "services/store/local_store.h"

#include <algorithm>

namespace velmio {

namespace {

constexpr LogTag log("[AuthBootstrap]");

AsyncValue<AuthSnapshot> signedOut() {
    return AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut());
}

// The server could not be reached or could not answer for now: the token may still be good.
bool isUnreachable(const ApiError& error) {
    switch (error.kind()) {
    case ApiError::Kind::ConnectionTimeout:
    case ApiError::Kind::ReceiveTimeout:
    case ApiError::Kind::ConnectionError:
        return true;
    case ApiError::Kind::BadResponse:
        return error.status().value_or(0) >= 500;
    default:
        return false;
    }
}

// The tenant to show: the stored choice when the account still has it, else its only one.
std::optional<QString> chosenTenant(const std::optional<QString>& stored,
                                    const QList<Tenant>& tenants) {
    if (stored && std::any_of(tenants.cbegin(), tenants.cend(),
                              [&](const Tenant& t) { return t.code == *stored; }))
        return stored;
    if (tenants.size() == 1)
        return tenants.first().code; // chosen, not stored
    return std::nullopt;
}

} // namespace

AuthStateNotifier::AuthStateNotifier(ProviderContainer& container)
    : m_container(&container)
    , m_state(signedOut()) {}

void AuthStateNotifier::setState(AsyncValue<AuthSnapshot> state) {
    m_state = std::move(state);
    // The next start shows this account before the server answers.
    if (const auto& snapshot = m_state.value(); snapshot && snapshot->user && m_container)
        m_container->read(localStoreProvider).saveAccount(*snapshot->user, snapshot->tenants);
    Q_EMIT changed();
}

void AuthStateNotifier::setTenant(std::optional<QString> code) {
    if (m_container)
        m_container->set(currentTenantCodeProvider, std::move(code));
}

void AuthStateNotifier::setLoggedIn(AppUser user, QList<Tenant> tenants) {
    auto versions = m_state.hasValue() ? m_state.value()->appVersions : std::nullopt;
    setLoggedIn(std::move(user), std::move(tenants), std::move(versions));
}

void AuthStateNotifier::setLoggedIn(AppUser user, QList<Tenant> tenants,
                                    std::optional<AppVersions> appVersions) {
    setState(AsyncValue<AuthSnapshot>::data(
        AuthSnapshot{std::move(user), std::move(tenants), std::move(appVersions)}));
}

void AuthStateNotifier::clear() {
    setTenant(std::nullopt);
    setState(signedOut());
}

QCoro::Task<> AuthStateNotifier::bootstrap() {
    QPointer<AuthStateNotifier> self(this);
    setState(AsyncValue<AuthSnapshot>());
    QPointer<TokenStorage> tokens = &m_container->read(tokenStorageProvider);
    const auto token = co_await tokens->readToken();
    if (!self)
        co_return;
    if (!token || token->isEmpty()) {
        setState(signedOut());
        co_return;
    }
    const bool seeded = co_await showStoredAccount();
    if (!self)
        co_return;
    bool failed = false;
    bool unreachable = false;
    bool cancelled = false;
    QString failure;
    try {
        co_await restore();
    } catch (const ApiError& e) {
        failed = true;
        unreachable = isUnreachable(e);
        cancelled = e.kind() == ApiError::Kind::Cancelled;
        failure = e.text();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    }
    if (!failed)
        co_return;
    if (cancelled) {
        // The program is closing: the server said nothing about the token, which stays.
        log(QStringLiteral("session restore cancelled"));
        if (self && !seeded)
            setState(signedOut());
        co_return;
    }
    if (seeded && unreachable) {
        // Offline: what the store kept stays on screen; the live data catch up once the
        // server is back.
        log(QStringLiteral("server unreachable at start, showing the stored account: ") + failure);
        co_return;
    }
    // The program keeps no session that the server did not confirm at start.
    log(QStringLiteral("session restore failed: ") + failure);
    if (!self || !tokens)
        co_return;
    co_await tokens->clear();
    if (self)
        setState(signedOut());
}

QCoro::Task<bool> AuthStateNotifier::showStoredAccount() {
    QPointer<AuthStateNotifier> self(this);
    const auto account = m_container->read(localStoreProvider).account();
    if (!account)
        co_return false;
    QPointer<TokenStorage> tokens = &m_container->read(tokenStorageProvider);
    const auto stored = co_await tokens->readTenant();
    if (!self)
        co_return false;
    const auto shown =
        AsyncValue<AuthSnapshot>::data(AuthSnapshot{account->user, account->tenants, {}});
    // The account while still loading (the first screen waits), then its tenant (the lists show
    // what was kept for both), then the answer that opens the first screen: the home shell when
    // the tenant is known.
    setState(shown.reloading());
    setTenant(chosenTenant(stored, account->tenants));
    setState(shown);
    log(QStringLiteral("stored account shown until the server answers"));
    co_return true;
}

QCoro::Task<> AuthStateNotifier::restore() {
    QPointer<AuthStateNotifier> self(this);
    QPointer<TokenStorage> tokens = &m_container->read(tokenStorageProvider);
    QPointer<PushService> push = &m_container->read(pushServiceProvider);
    const AuthResult me = co_await m_container->read(authServiceProvider).fetchMe();
    if (!self)
        co_return;
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot{me.user, me.tenants, me.appVersions}));

    try {
        co_await push->init();
        co_await push->registerToken();
    } catch (const std::exception& e) {
        log(QStringLiteral("push setup failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self || !tokens)
        co_return;

    const auto stored = co_await tokens->readTenant();
    if (!self)
        co_return;
    const auto current = m_container->read(currentTenantCodeProvider);
    if (const auto tenant = chosenTenant(stored, me.tenants))
        setTenant(*tenant);
    else if (current && !chosenTenant(current, me.tenants))
        setTenant(std::nullopt); // the tenant shown from the store is no longer the account's
}

QCoro::Task<> AuthStateNotifier::logout() {
    QPointer<AuthStateNotifier> self(this);
    QPointer<AuthService> auth = &m_container->read(authServiceProvider);
    try {
        // First, while the request still carries the token.
        co_await m_container->read(pushServiceProvider).unregisterToken();
    } catch (...) {
        // Logout goes on whatever push says.
    }
    if (!self || !auth)
        co_return;
    try {
        // The session's live connection ends for good; the next sign-in gets a new one.
        if (auto* live = liveSyncProvider.find(*m_container))
            co_await live->value().endSession();
    } catch (...) {
        // Logout goes on whatever the connection says.
    }
    if (!self || !auth)
        co_return;
    const auto user = snapshot().user;
    co_await auth->logout();
    if (!self)
        co_return;
    // What the account saw leaves the machine with it.
    if (user)
        m_container->read(localStoreProvider).removeAccount(user->id);
    setTenant(std::nullopt);
    setState(signedOut());
}

} // namespace velmio
