#pragma once

#include "container/service_provider.h"

namespace velmio {

class SendKeySetting;

// The composer's send key, in the user's preferences store; one instance for the container.
extern const ServiceProvider<SendKeySetting> sendKeySettingProvider;

} // namespace velmio
