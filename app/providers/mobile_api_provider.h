#pragma once

#include "providers/service_provider.h"

namespace velmio {

class MobileApiService;

// Every chat operation of the server, through the one HTTP client.
extern const ServiceProvider<MobileApiService> mobileApiProvider;

} // namespace velmio
