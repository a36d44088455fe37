#pragma once

#include "container/async_value.h"
#include "providers/auth_snapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace velmio {

class ProviderContainer;

// The one answer to who is signed in. Restores the session from the stored token at
// creation, takes new snapshots after sign-in and each refetch of the account, and ends
// the session on sign-out or when the server rejects the token. Watchers hear every
// change at once, through `changed`.
class AuthStateNotifier : public QObject {
    Q_OBJECT
public:
    // Starts signed out; `authStateProvider` then begins the bootstrap without waiting.
    explicit AuthStateNotifier(ProviderContainer& container);

    const AsyncValue<AuthSnapshot>& state() const { return m_state; }
    // The snapshot, or signed out while loading.
    AuthSnapshot snapshot() const { return m_state.valueOr(AuthSnapshot::signedOut()); }

    // Keeps the versions of the current snapshot.
    void setLoggedIn(AppUser user, QList<Tenant> tenants);
    void setLoggedIn(AppUser user, QList<Tenant> tenants, std::optional<AppVersions> appVersions);

    // Signs out locally: no tenant, no user. The stored token stays.
    void clear();

    // Push, real-time, server and identity provider; never fails.
    QCoro::Task<> logout();

    QCoro::Task<> bootstrap();

Q_SIGNALS:
    void changed();

private:
    // Shows the account the store kept, with its tenant, while the server is asked; false
    // when there is none.
    QCoro::Task<bool> showStoredAccount();
    QCoro::Task<> restore();
    void setState(AsyncValue<AuthSnapshot> state);
    void setTenant(std::optional<QString> code);

    QPointer<ProviderContainer> m_container;
    AsyncValue<AuthSnapshot> m_state;
};

} // namespace velmio
