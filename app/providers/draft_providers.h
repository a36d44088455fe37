#pragma once

#include "container/service_provider.h"

namespace velmio {

class DraftStorage;

// The composer's drafts, in the user's preferences store; one instance for the container.
extern const ServiceProvider<DraftStorage> draftStorageProvider;

} // namespace velmio
