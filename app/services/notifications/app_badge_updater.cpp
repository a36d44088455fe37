/*
 * Sends one unread total to the dock channel and the platform badge service, and logs each step.
 */
#include "services/notifications/app_badge_updater.h"

#include "core/fire_and_forget.h"
#include "services/notifications/dock_badge.h"
#include "services/platform/app_badge_service.h"

#include <exception>

namespace velmio {

namespace {
constexpr LogTag log("[Badge]");
}

QCoro::Task<> updateAppBadge(const MethodChannel& dock, AppBadgeService& service, int total) {
    log(QStringLiteral("update -> ") + QString::number(total));
    // Started and not awaited. DockBadge::setBadge swallows its own errors.
    fireAndForget(DockBadge::setBadge(dock, total), log);
    try {
        if (!co_await service.isSupported()) {
            log(QStringLiteral("not supported on this platform"));
            co_return;
        }
        co_await service.updateBadgeCount(total);
    } catch (const std::exception& e) {
        log(QStringLiteral("update failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace velmio
