#include "providers/unread_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "providers/tenant_providers.h"

namespace velmio {

const DerivedProvider<qint64> groupUnreadProvider([](Ref ref) {
    qint64 total = 0;
    for (const auto& room : ref.watch(roomsProvider).valueOr({})) {
        if (room.type == QLatin1String("group"))
            total += room.unreadCount;
    }
    return total;
});

const DerivedProvider<qint64> dmUnreadProvider([](Ref ref) {
    qint64 total = 0;
    for (const auto& room : ref.watch(dmListProvider).valueOr({}))
        total += room.unreadCount;
    return total;
});

const DerivedProvider<qint64> otherTenantsUnreadProvider([](Ref ref) {
    const auto current = ref.watch(currentTenantCodeProvider);
    qint64 total = 0;
    for (const auto& tenant : ref.watch(authStateProvider).snapshot().tenants) {
        if (!current || tenant.code != *current)
            total += tenant.unreadCount;
    }
    return total;
});

const DerivedProvider<qint64> totalUnreadProvider([](Ref ref) {
    return ref.watch(groupUnreadProvider) + ref.watch(dmUnreadProvider) +
           ref.watch(otherTenantsUnreadProvider);
});

} // namespace velmio
