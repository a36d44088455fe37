/*
 * Defines the core services and how they are built on one another. Token storage comes first, with
 * the HTTP client on top of it, then the chat API, the browser opener, the redirect receiver, the
 * sign-in service and the push service. The HTTP client's unauthorised callback is what ties a
 * rejected token back to the session state.
 */
#include "providers/service_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "services/api/api_client.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/auth_service.h"
#include "services/auth/redirect_receiver.h"
#include "services/auth/token_storage.h"
#include "services/auth/url_handover_server.h"
#include "services/notifications/push_service.h"
#include "services/platform/system_browser_opener.h"

#include <QPointer>

namespace velmio {

const ServiceProvider<TokenStorage> tokenStorageProvider([](ProviderContainer& c) {
    return std::make_unique<TokenStorage>(c.config());
});

const ServiceProvider<ApiClient> apiClientProvider([](ProviderContainer& c) {
    auto client = std::make_unique<ApiClient>(c.config(), &c.read(tokenStorageProvider));
    // If the container is gone or already shutting down, a 401 changes nothing.
    QPointer<ProviderContainer> container(&c);
    client->setUnauthorizedHandler([container] {
        // Only a session that exists is signed out; making one here would start a restore.
        if (container && !container->isShuttingDown())
            if (auto* session = authStateProvider.find(*container))
                session->value().clear();
    });
    return client;
});

const ServiceProvider<BrowserOpener>
    browserOpenerProvider([](ProviderContainer&) -> std::unique_ptr<BrowserOpener> {
        return std::make_unique<SystemBrowserOpener>();
    });

const ServiceProvider<MobileApiService> mobileApiProvider([](ProviderContainer& c) {
    return std::make_unique<MobileApiService>(&c.read(apiClientProvider));
});

const ServiceProvider<RedirectReceiver> redirectReceiverProvider([](ProviderContainer& c) {
    // The receiver listens on the default hand-over name derived from the configuration.
    return std::make_unique<RedirectReceiver>(UrlHandoverServer::defaultName(c.config()));
});

const ServiceProvider<AuthService> authServiceProvider([](ProviderContainer& c) {
    // Reading these four creates any of them that has not been made yet, before the sign-in
    // service exists.
    return std::make_unique<AuthService>(
        c.config(), &c.read(apiClientProvider), &c.read(tokenStorageProvider),
        &c.read(browserOpenerProvider), &c.read(redirectReceiverProvider));
});

const ServiceProvider<PushService> pushServiceProvider([](ProviderContainer& c) {
    return std::make_unique<PushService>(&c.read(apiClientProvider));
});

} // namespace velmio
