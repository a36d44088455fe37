#pragma once

#include "services/platform/app_badge_service.h"

namespace velmio {

// Desktop launchers (docks, task bars) read the count from the
// com.canonical.Unity.LauncherEntry "Update" signal on the session bus.
class LauncherEntryBadge : public AppBadgeService {
public:
    explicit LauncherEntryBadge(QString applicationId);
    QCoro::Task<bool> isSupported() override;
    QCoro::Task<> updateBadgeCount(int count) override;

private:
    QString m_appUri;
};

} // namespace velmio
