#include "services/platform/launcher_entry_badge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace velmio {

LauncherEntryBadge::LauncherEntryBadge(QString applicationId)
    : m_appUri(QStringLiteral("application://") + applicationId + QStringLiteral(".desktop")) {}

QCoro::Task<bool> LauncherEntryBadge::isSupported() {
    co_return QDBusConnection::sessionBus().isConnected();
}

QCoro::Task<> LauncherEntryBadge::updateBadgeCount(int count) {
    auto message = QDBusMessage::createSignal(QStringLiteral("/app/velmio/desktop"),
                                              QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                              QStringLiteral("Update"));
    message << m_appUri
            << QVariantMap{{QStringLiteral("count"), qint64(count)},
                           {QStringLiteral("count-visible"), count > 0}};
    if (!QDBusConnection::sessionBus().send(message))
        throw std::runtime_error("session bus unavailable");
    co_return;
}

AppBadgeService& AppBadgeService::platform(const QString& applicationId) {
    // Built once on the first call; later calls return that same service whatever applicationId
    // they pass.
    static std::unique_ptr<AppBadgeService> service;
    if (!service)
        service = std::make_unique<LauncherEntryBadge>(applicationId);
    return *service;
}

} // namespace velmio
