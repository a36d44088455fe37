#include "providers/realtime_providers.h"

#include "providers/service_providers.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

const StreamProvider<QSet<qint64>> onlineUsersProvider([](ProviderContainer& c, auto& entry) {
    auto& realtime = c.read(realtimeServiceProvider);
    entry.push(realtime.currentOnlineUsers());
    QObject::connect(&realtime, &RealtimeService::onlineUsersChanged, &entry,
                     [e = &entry](const QSet<qint64>& online) { e->push(online); });
});

const StreamProvider<QSet<qint64>> awayUsersProvider([](ProviderContainer& c, auto& entry) {
    auto& realtime = c.read(realtimeServiceProvider);
    entry.push(realtime.currentAwayUsers());
    QObject::connect(&realtime, &RealtimeService::awayUsersChanged, &entry,
                     [e = &entry](const QSet<qint64>& away) { e->push(away); });
});

} // namespace velmio
