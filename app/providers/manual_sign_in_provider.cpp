/*
 * Replaces the browser opener with one that tries the system browser and, through a fallback,
 * publishes the sign-in address into a state provider that the login screen can read.
 */
#include "providers/manual_sign_in_provider.h"

#include "providers/service_providers.h"
#include "services/platform/fallback_browser_opener.h"
#include "services/platform/system_browser_opener.h"

#include <QPointer>

namespace velmio {

const StateProvider<std::optional<QUrl>> manualSignInAddressProvider(std::nullopt);

void installBrowserFallback(ProviderContainer& container) {
    container.overrideWith(browserOpenerProvider, [](ProviderContainer& c) {
        // If the container is already gone when the callback runs, the address is dropped.
        QPointer<ProviderContainer> target(&c);
        auto show = [target](const QUrl& url) {
            // Only the sign-in page: the end-of-session page needs no hand.
            if (target && url.path().endsWith(QLatin1String("/oauth/authorize")))
                target->set(manualSignInAddressProvider, std::optional<QUrl>(url));
        };
        // The fallback owns the system opener it wraps, and the container owns the fallback.
        return std::unique_ptr<BrowserOpener>(
            new FallbackBrowserOpener(std::make_unique<SystemBrowserOpener>(), show));
    });
}

} // namespace velmio
