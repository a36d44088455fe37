/*
 * Ties one channel hold to a handle's lifetime: destruction, move-assignment and reset each end in
 * reset, which hands the channel back to the service at most once.
 */
#include "services/realtime/realtime_subscription.h"

#include "services/realtime/realtime_service.h"

#include <utility>

namespace velmio {

RealtimeSubscription::RealtimeSubscription(RealtimeService* service, QString channel)
    : m_service(service)
    , m_channel(std::move(channel)) {}

RealtimeSubscription::~RealtimeSubscription() {
    reset();
}

RealtimeSubscription::RealtimeSubscription(RealtimeSubscription&& other) noexcept
    : m_service(std::exchange(other.m_service, nullptr))
    , m_channel(std::exchange(other.m_channel, QString())) {}

RealtimeSubscription& RealtimeSubscription::operator=(RealtimeSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_service = std::exchange(other.m_service, nullptr);
        m_channel = std::exchange(other.m_channel, QString());
    }
    return *this;
}

void RealtimeSubscription::reset() {
    // Clearing the name first makes any later reset on this handle do nothing; a service already
    // destroyed leaves the guarded pointer null, so nothing is released.
    const QString channel = std::exchange(m_channel, QString());
    if (auto* service = m_service.data(); service && !channel.isEmpty())
        service->release(channel);
    m_service = nullptr;
}

} // namespace velmio
