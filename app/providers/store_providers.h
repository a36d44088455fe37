#pragma once

#include "container/service_provider.h"
#include "services/store/local_store.h"

#include <optional>

namespace velmio {

class ProviderContainer;

// The local store in the configured folder (none configured: a store that keeps nothing).
extern const ServiceProvider<LocalStore> localStoreProvider;

// The store of the signed-in account and the chosen tenant; none while either is missing.
std::optional<StoreKey> currentStoreKey(ProviderContainer& container);

} // namespace velmio
