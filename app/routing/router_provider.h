#pragma once

#include "container/service_provider.h"
#include "routing/app_router.h"

namespace velmio {

// The program's one router. Its redirects read the session and the tenant choice,
// and every change of either makes it evaluate them again.
extern const ServiceProvider<AppRouter> routerProvider;

} // namespace velmio
