#pragma once

#include "container/service_provider.h"

namespace velmio {

class ApiClient;
class AuthService;
class BrowserOpener;
class MobileApiService;
class PushService;
class RedirectReceiver;
class TokenStorage;

// The services: one instance each for the life of the container.
extern const ServiceProvider<TokenStorage> tokenStorageProvider;
// Its 401 callback signs the session out (`AuthStateNotifier::clear`).
extern const ServiceProvider<ApiClient> apiClientProvider;
extern const ServiceProvider<MobileApiService> mobileApiProvider;
extern const ServiceProvider<BrowserOpener> browserOpenerProvider;
// Waits for the browser's redirects on the per-user hand-over socket.
extern const ServiceProvider<RedirectReceiver> redirectReceiverProvider;
extern const ServiceProvider<AuthService> authServiceProvider;
extern const ServiceProvider<PushService> pushServiceProvider;

} // namespace velmio
