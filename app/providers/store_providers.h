#pragma once

#include "container/service_provider.h"

namespace velmio {

class LocalStore;

// The local store in the configured folder (none configured: a store that keeps nothing).
extern const ServiceProvider<LocalStore> localStoreProvider;

} // namespace velmio
