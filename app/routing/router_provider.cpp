#include "routing/router_provider.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"

#include <QPointer>

namespace velmio {

const ServiceProvider<AppRouter> routerProvider([](ProviderContainer& c) {
    QPointer<ProviderContainer> container(&c);
    auto router = std::make_unique<AppRouter>([container]() -> SessionView {
        if (!container)
            return {};
        const auto& state = container->read(authStateProvider).state();
        const AuthSnapshot snapshot = container->read(authStateProvider).snapshot();
        return SessionView{state.isLoading(), snapshot.isSignedIn(), !snapshot.tenants.isEmpty(),
                           container->read(currentTenantCodeProvider).has_value()};
    });
    AppRouter* target = router.get();
    QObject::connect(&c.read(authStateProvider), &AuthStateNotifier::changed, target,
                     &AppRouter::refresh);
    QObject::connect(&currentTenantCodeProvider.obtain(c), &Entry::changed, target,
                     &AppRouter::refresh);
    return router;
});

} // namespace velmio
