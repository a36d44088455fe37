#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <QVariantMap>

#include <functional>
#include <optional>

namespace velmio {

class ApiClient;

// Push registration through Firebase Cloud Messaging. This platform has no Firebase, so
// every operation logs that it is skipped and sends nothing; the callbacks stay unused.
class PushService : public QObject {
    Q_OBJECT
public:
    explicit PushService(ApiClient* api, QObject* parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> registerToken();
    QCoro::Task<> unregisterToken();

    // The route of a clicked push notification's data: its room (at its message), or a
    // path of the program given as "url"; none otherwise.
    static std::optional<QString> pathFromData(const QVariantMap& data);
    // Opens the route of a clicked push notification through `onNavigate`.
    void handleNotificationTap(const QVariantMap& data);

    std::function<void(const QString& path)> onNavigate;
    std::function<void()> onForegroundMessage;

private:
    // The messaging instance; false (after its log line) when Firebase is not there.
    bool fcm() const;

    QPointer<ApiClient> m_api;
};

} // namespace velmio
