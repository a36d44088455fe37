#include "providers/idle_providers.h"

#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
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
    auto& realtime = c.read(realtimeServiceProvider);
    MobileApiService* api = &c.read(mobileApiProvider);
    auto reporter = std::make_unique<PresenceReporter>(
        &realtime, [api](bool away, QString deviceId) { return report(api, away, deviceId); });

    // The real-time service needs the signed-in user's id for its own frames.
    auto& session = c.read(authStateProvider);
    const auto followUser = [&realtime, &session] {
        if (const auto& user = session.snapshot().user)
            realtime.setUserId(user->id);
    };
    QObject::connect(&session, &AuthStateNotifier::changed, reporter.get(), followUser);
    followUser();
    reporter->start();
    return reporter;
});

} // namespace velmio
