#include "providers/update_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "services/update/version_cache.h"

namespace velmio {

bool isUpdateAvailable(const std::optional<AppVersions>& versions,
                       const std::optional<QString>& current) {
    if (!versions || !versions->macos || !current)
        return false;
    return AppVersions::compare(*current, versions->macos->latest) < 0;
}

const DerivedProvider<bool> hasUpdateProvider([](Ref ref) {
    return isUpdateAvailable(ref.watch(authStateProvider).snapshot().appVersions,
                             currentVersionCache());
});

} // namespace velmio
