#include "services/notifications/app_badge_updater.h"

#include "core/log.h"
#include "services/platform/app_badge_service.h"

#include <exception>

namespace velmio {

namespace {
constexpr LogTag log("[Badge]");
}

QCoro::Task<> updateAppBadge(AppBadgeService& service, int total) {
    try {
        if (!co_await service.isSupported()) {
            log(QStringLiteral("not supported on this platform"));
            co_return;
        }
        log(QStringLiteral("update -> ") + QString::number(total));
        co_await service.updateBadgeCount(total);
    } catch (const std::exception& e) {
        log(QStringLiteral("update failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace velmio
