/*
 * Builds the live-sync service with a factory for real-time connections, and exposes its online
 * and away user sets as streams. Each stream pushes the current set once, then every later change
 * the service signals.
 */
#include "providers/realtime_providers.h"

#include "providers/service_providers.h"
#include "services/api/api_client.h"
#include "services/auth/token_storage.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

std::unique_ptr<LiveSyncService> makeLiveSyncService(ProviderContainer& container,
                                                     RealtimeTimings realtimeTimings,
                                                     LiveSyncTimings timings) {
    // Copied by value so that the factory keeps a configuration of its own.
    const AppConfig config = container.config();
    ApiClient* api = &container.read(apiClientProvider);
    TokenStorage* tokens = &container.read(tokenStorageProvider);
    // Both live as long as the container, which outlives the service.
    auto makeRealtime = [config, api, tokens, realtimeTimings] {
        return std::make_unique<RealtimeService>(config, api, tokens, realtimeTimings);
    };
    return std::make_unique<LiveSyncService>(container, std::move(makeRealtime), timings);
}

const ServiceProvider<LiveSyncService> liveSyncProvider([](ProviderContainer& c) {
    return makeLiveSyncService(c);
});

const StreamProvider<QSet<qint64>> onlineUsersProvider([](ProviderContainer& c, auto& entry) {
    auto& live = c.read(liveSyncProvider);
    entry.push(live.currentOnlineUsers());
    // The entry is the context object, so pushes stop once the entry is discarded.
    QObject::connect(&live, &LiveSyncService::onlineUsersChanged, &entry,
                     [e = &entry](const QSet<qint64>& online) { e->push(online); });
});

const StreamProvider<QSet<qint64>> awayUsersProvider([](ProviderContainer& c, auto& entry) {
    auto& live = c.read(liveSyncProvider);
    entry.push(live.currentAwayUsers());
    QObject::connect(&live, &LiveSyncService::awayUsersChanged, &entry,
                     [e = &entry](const QSet<qint64>& away) { e->push(away); });
});

} // namespace velmio
