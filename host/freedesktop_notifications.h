#pragma once

#include "notification_image.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace velmio::host {

// One notification as the desktop shows it.
struct PostedNotification {
    QString title;
    QString body;
    bool silent = false;
    QVariantMap payload; // comes back, as text, when the user clicks the notification
};

// The desktop's notification service (org.freedesktop.Notifications on the session bus).
// A click on a notification of ours (its default action) comes back as `clicked`, with the
// activation token the service handed over for it (empty when it sent none): on Wayland the
// compositor raises the window only with that token.
class FreedesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

    // Whether a notification service runs or can be started: the permission to notify.
    // Asked without blocking; `answer` runs once, on this object's thread.
    void queryAvailable(std::function<void(bool available)> answer);

    // Hands the notification to the service. Without one nothing is shown and nothing fails.
    void post(const PostedNotification& notification, const NotificationImage& image);

Q_SIGNALS:
    void clicked(const QVariantMap& payload, const QString& activationToken);
    // The service took a notification (its id), or refused it (0).
    void posted(uint id);

private Q_SLOTS:
    void onActivationToken(uint id, const QString& token);
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, QVariantMap> m_payloads;     // notifications of ours still on screen
    QHash<uint, QString> m_activationTokens; // sent just before the click they belong to
};

} // namespace velmio::host
