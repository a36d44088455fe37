#include "providers/preference_providers.h"

#include "services/preferences/send_key_setting.h"

namespace velmio {

const ServiceProvider<SendKeySetting> sendKeySettingProvider([](ProviderContainer&) {
    return std::make_unique<SendKeySetting>();
});

} // namespace velmio
