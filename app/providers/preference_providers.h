#pragma once

#include "container/service_provider.h"

namespace velmio {

class SendKeySetting;
class ThemeService;

// The composer's send key, in the user's preferences store; one instance for the container.
extern const ServiceProvider<SendKeySetting> sendKeySettingProvider;

// The theme choice and text zoom, following the desktop; one instance for the container.
extern const ServiceProvider<ThemeService> themeServiceProvider;

} // namespace velmio
