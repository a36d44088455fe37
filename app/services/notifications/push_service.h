#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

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

    std::function<void(const QString& path)> onNavigate;
    std::function<void()> onForegroundMessage;

private:
    // The messaging instance; false (after its log line) when Firebase is not there.
    bool fcm() const;

    QPointer<ApiClient> m_api;
};

} // namespace velmio
