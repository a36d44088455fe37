#include "services/notifications/push_service.h"

#include "core/log.h"
#include "services/api/api_client.h"
#include "services/platform/firebase_layer.h"

namespace velmio {

namespace {

constexpr LogTag log("[PushService]");

} // namespace

PushService::PushService(ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_api(api) {}

bool PushService::fcm() const {
    if (FirebaseLayer::isConfigured())
        return true;
    log(QStringLiteral("Firebase not initialized, FCM disabled: no Firebase app on this platform"));
    return false;
}

QCoro::Task<> PushService::init() {
    if (!fcm())
        log(QStringLiteral("init skipped: Firebase not configured"));
    co_return;
}

QCoro::Task<> PushService::registerToken() {
    if (!fcm())
        log(QStringLiteral("registerToken skipped: Firebase not configured"));
    co_return;
}

QCoro::Task<> PushService::unregisterToken() {
    // Without a messaging instance there is no token to remove.
    fcm();
    co_return;
}

} // namespace velmio
