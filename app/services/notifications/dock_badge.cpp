/*
 * Sends the count as the "count" argument of setBadge and discards any error the call raises.
 */
#include "services/notifications/dock_badge.h"

#include "channel/method_channel.h"

namespace velmio {

QCoro::Task<> DockBadge::setBadge(const MethodChannel& dock, int count) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("count"), count);
    try {
        co_await dock.invokeMethod(QStringLiteral("setBadge"), arguments);
    } catch (...) {
    }
}

} // namespace velmio
