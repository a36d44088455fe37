/*
 * Creates the session notifier and starts its bootstrap, and holds the initial values of the
 * tenant choice, the unread count and the pending focus message.
 */
#include "providers/session_providers.h"

#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"

namespace velmio {

const ServiceProvider<AuthStateNotifier> authStateProvider([](ProviderContainer& c) {
    auto notifier = std::make_unique<AuthStateNotifier>(c);
    // Not awaited, so the factory returns at once with a signed-out notifier while the restore
    // runs.
    fireAndForget(notifier->bootstrap(), LogTag("[AuthBootstrap]"));
    return notifier;
});

const StateProvider<std::optional<QString>> currentTenantCodeProvider(std::nullopt);

const StateProvider<int> unreadCountProvider(0);

const StateProvider<std::optional<qint64>> pendingFocusMessageProvider(std::nullopt);

} // namespace velmio
