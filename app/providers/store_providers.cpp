/*
 * Opens the local store in the configured folder and derives a store key from the signed-in user
 * and the chosen tenant.
 */
#include "providers/store_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"

namespace velmio {

const ServiceProvider<LocalStore> localStoreProvider([](ProviderContainer& c) {
    return std::make_unique<LocalStore>(c.config().localStoreFolder);
});

std::optional<StoreKey> currentStoreKey(ProviderContainer& container) {
    // The snapshot reads as signed out while loading, so no key exists until the session is known.
    const auto user = container.read(authStateProvider).snapshot().user;
    const auto tenant = container.read(currentTenantCodeProvider);
    if (!user || !tenant)
        return std::nullopt;
    return StoreKey{user->id, *tenant};
}

} // namespace velmio
