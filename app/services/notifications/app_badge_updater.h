#pragma once

#include <QCoroTask>

namespace velmio {

class AppBadgeService;
class MethodChannel;

// Writes one unread total to both outlets: the host's dock channel and the platform's badge
// service, with the "[Badge]" log lines. The dock call is not waited for, so a host that
// does not answer never holds up the badge service.
QCoro::Task<> updateAppBadge(const MethodChannel& dock, AppBadgeService& service, int total);

} // namespace velmio
