#pragma once

#include <QCoroTask>
#include <QString>

namespace velmio {

// The platform's application-badge service: a number on the program's icon.
class AppBadgeService {
public:
    virtual ~AppBadgeService() = default;
    virtual QCoro::Task<bool> isSupported() = 0;
    virtual QCoro::Task<> updateBadgeCount(int count) = 0;

    // This platform's service (the launcher-entry signal on the session bus), shared.
    static AppBadgeService& platform(const QString& applicationId);
};

} // namespace velmio
