/*
 * Supplies the chat API service on top of the container's one HTTP client, reading that client
 * first.
 */
#include "providers/mobile_api_provider.h"

#include "providers/service_providers.h"
#include "services/api_client.h"
#include "services/mobile_api_service.h"

namespace velmio {

const ServiceProvider<MobileApiService> mobileApiProvider([](ProviderContainer& c) {
    return std::make_unique<MobileApiService>(&c.read(apiClientProvider));
});

} // namespace velmio
