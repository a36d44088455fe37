/*
 * Supplies the composer's draft storage, built without reading any other service from the
 * container.
 */
#include "providers/draft_providers.h"

#include "services/drafts/draft_storage.h"

namespace velmio {

const ServiceProvider<DraftStorage> draftStorageProvider([](ProviderContainer&) {
    return std::make_unique<DraftStorage>();
});

} // namespace velmio
