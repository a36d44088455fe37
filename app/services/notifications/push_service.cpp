/*
 * Keeps the push interface. init, registerToken and unregisterToken send nothing in any case: they
 * only check FirebaseLayer and log when it is not configured. The working part turns a clicked
 * notification's data into a route of the program and hands that route to onNavigate.
 */
#include "services/notifications/push_service.h"

#include "core/log.h"
#include "services/api/api_client.h"
#include "services/platform/firebase_layer.h"

#include <QStringList>

namespace velmio {

namespace {

constexpr LogTag log("[PushService]");

} // namespace

PushService::PushService(ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_api(api) {}

// Logs on every call when Firebase is missing, so a skipped init or registerToken leaves two log
// lines.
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

// room_id takes priority over url. {room_id: 12, message_id: 5} gives "/rooms/12?message_id=5",
// and {url: "/settings"} gives "/settings". A url that does not start with a slash gives none.
std::optional<QString> PushService::pathFromData(const QVariantMap& data) {
    const QString room = data.value(QStringLiteral("room_id")).toString();
    const QString message = data.value(QStringLiteral("message_id")).toString();
    if (!room.isEmpty()) {
        QString path = QStringLiteral("/rooms/") + room;
        if (!message.isEmpty())
            path += QStringLiteral("?message_id=") + message;
        return path;
    }
    const QString url = data.value(QStringLiteral("url")).toString();
    if (url.startsWith(QLatin1Char('/')))
        return url;
    return std::nullopt;
}

void PushService::handleNotificationTap(const QVariantMap& data) {
    const auto path = pathFromData(data);
    QStringList entries;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        entries << it.key() + QStringLiteral(": ") + it.value().toString();
    log(QStringLiteral("notification tap → ") + path.value_or(QStringLiteral("null")) +
        QStringLiteral(" (data={") + entries.join(QStringLiteral(", ")) + QStringLiteral("})"));
    // Without a route, or without a navigate callback, the tap is only logged.
    if (path && onNavigate)
        onNavigate(*path);
}

} // namespace velmio
