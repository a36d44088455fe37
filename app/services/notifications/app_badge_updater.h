#pragma once

#include <QCoroTask>

namespace velmio {

class AppBadgeService;

// Writes the unread total to the platform's badge service, with its log lines.
QCoro::Task<> updateAppBadge(AppBadgeService& service, int total);

} // namespace velmio
