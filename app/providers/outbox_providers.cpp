/*
 * Ties the outbox queue to the local store and builds its delivery from the queue, the chat API
 * and a store-key callback. Delivery is nudged each time the live connection reports itself
 * connected; a disconnection does nothing here.
 */
#include "providers/outbox_providers.h"

#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/store_providers.h"
#include "services/api/mobile_api_service.h"

namespace velmio {

const ServiceProvider<Outbox> outboxProvider([](ProviderContainer& c) {
    return std::make_unique<Outbox>(&c.read(localStoreProvider));
});

std::unique_ptr<OutboxDelivery> makeOutboxDelivery(ProviderContainer& container,
                                                   OutboxDeliveryTimings timings) {
    auto delivery = std::make_unique<OutboxDelivery>(
        &container.read(outboxProvider), &container.read(mobileApiProvider),
        [&container] { return currentStoreKey(container); }, timings);
    // A connection that comes back (or a new session) is the moment the server may take them.
    auto& live = container.read(liveSyncProvider);
    // The delivery is the context object, so the connection ends when the delivery is destroyed.
    QObject::connect(&live, &LiveSyncService::connectionChanged, delivery.get(),
                     [d = delivery.get()](bool connected) {
                         if (connected)
                             d->deliverSoon();
                     });
    return delivery;
}

const ServiceProvider<OutboxDelivery> outboxDeliveryProvider([](ProviderContainer& c) {
    return makeOutboxDelivery(c);
});

} // namespace velmio
