#pragma once

#include "container/service_provider.h"
#include "services/live/outbox_delivery.h"
#include "services/store/outbox.h"

#include <memory>

namespace velmio {

// Messages written while the server could not take them, kept in the local store.
extern const ServiceProvider<Outbox> outboxProvider;
// Sends them whenever the server may take them; started with the live data.
extern const ServiceProvider<OutboxDelivery> outboxDeliveryProvider;

// The delivery with other pauses (tests put it in with `overrideWith`).
std::unique_ptr<OutboxDelivery> makeOutboxDelivery(ProviderContainer& container,
                                                   OutboxDeliveryTimings timings = {});

} // namespace velmio
