#include "providers/store_providers.h"

#include "services/store/local_store.h"

namespace velmio {

const ServiceProvider<LocalStore> localStoreProvider([](ProviderContainer& c) {
    return std::make_unique<LocalStore>(c.config().localStoreFolder);
});

} // namespace velmio
