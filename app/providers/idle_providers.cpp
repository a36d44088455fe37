#include "providers/idle_providers.h"

#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "services/api/mobile_api_service.h"
#include "services/presence/presence_reporter.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

namespace {

// The API service is older than the reporter and outlives it.
QCoro::Task<> report(MobileApiService* api, bool away, QString deviceId) {
    co_await api->reportPresence(away, std::move(deviceId));
}

} // namespace

const ServiceProvider<PresenceReporter> idleDetectorProvider([](ProviderContainer& c) {
    auto& live = c.read(liveSyncProvider);
    MobileApiService* api = &c.read(mobileApiProvider);
    auto reporter =
        std::make_unique<PresenceReporter>(live.deviceId(), [api](bool away, QString deviceId) {
            return report(api, away, deviceId);
        });
    // Each session's connection carries the away flag from its first moment.
    reporter->setRealtime(live.realtime());
    QObject::connect(&live, &LiveSyncService::realtimeChanged, reporter.get(),
                     [r = reporter.get()](RealtimeService* realtime) { r->setRealtime(realtime); });
    reporter->start();
    return reporter;
});

} // namespace velmio
