#include "screens/login/sign_out_to_login.h"

#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"

namespace velmio {

QCoro::Task<> signOutToLogin(ProviderContainer& container, QPointer<AppRouter> router) {
    // The container lives as long as the process; the router may not.
    co_await container.read(authStateProvider).logout();
    if (router)
        router->go(QStringLiteral("/login"));
}

} // namespace velmio
