#include "providers/unread_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"

namespace velmio {

const DerivedProvider<qint64> groupUnreadProvider([](Ref ref) {
    qint64 sum = 0;
    for (const Room& room : ref.watch(roomsProvider).valueOr({}))
        if (room.type == QStringLiteral("group"))
            sum += room.unreadCount;
    return sum;
});

const DerivedProvider<qint64> dmUnreadProvider([](Ref ref) {
    qint64 sum = 0;
    for (const Room& room : ref.watch(dmListProvider).valueOr({}))
        sum += room.unreadCount;
    return sum;
});

qint64 otherTenantsUnread(const QList<Tenant>& tenants, const std::optional<QString>& currentCode) {
    qint64 sum = 0;
    for (const Tenant& tenant : tenants)
        if (!currentCode || tenant.code != *currentCode)
            sum += tenant.unreadCount;
    return sum;
}

const DerivedProvider<qint64> otherTenantsUnreadProvider([](Ref ref) {
    const auto current = ref.watch(currentTenantCodeProvider);
    return otherTenantsUnread(ref.watch(authStateProvider).snapshot().tenants, current);
});

const DerivedProvider<qint64> totalUnreadProvider([](Ref ref) {
    return ref.watch(groupUnreadProvider) + ref.watch(dmUnreadProvider) +
           ref.watch(otherTenantsUnreadProvider);
});

} // namespace velmio
