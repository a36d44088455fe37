/*
 * Supplies the send-key setting and the theme service, each created without other services and
 * kept as one instance for the container.
 */
#include "providers/preference_providers.h"

#include "services/preferences/send_key_setting.h"
#include "services/preferences/theme_service.h"

namespace velmio {

const ServiceProvider<SendKeySetting> sendKeySettingProvider([](ProviderContainer&) {
    return std::make_unique<SendKeySetting>();
});

const ServiceProvider<ThemeService> themeServiceProvider([](ProviderContainer&) {
    return std::make_unique<ThemeService>();
});

} // namespace velmio
