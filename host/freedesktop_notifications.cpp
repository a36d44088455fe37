/*
 * Talks to the desktop notification service over D-Bus. post sends Notify and records the returned
 * id with the notification's payload, and the service's signals about those ids become clicked. A
 * click arrives as ActivationToken, then ActionInvoked for the same id, so the token is held until
 * the action and then paired with the payload. NotificationClosed removes both entries, which
 * limits the two hashes to notifications still shown.
 */
#include "freedesktop_notifications.h"

#include "application_identity.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace velmio::host {

namespace {

constexpr LogTag log("[AppDelegate]");

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

// Hints name the message category and the desktop entry. The sound is muted for silent
// notifications, and the picture is sent only when there is one.
QVariantMap hintsFor(const PostedNotification& notification, const NotificationImage& image) {
    QVariantMap hints{{QStringLiteral("category"), QStringLiteral("im.received")},
                      {QStringLiteral("desktop-entry"), desktopEntryName()}};
    if (notification.silent)
        hints.insert(QStringLiteral("suppress-sound"), true);
    else
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    if (!image.isEmpty())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));
    return hints;
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    NotificationImage::registerType();
    // Signals are taken only from the owner of the service name: nobody else on the bus can
    // make us believe a notification was clicked.
    m_bus.connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

// Answers through nested asynchronous bus calls, so the answer can come after this returns; with
// no bus it comes at once as false.
void FreedesktopNotifications::queryAvailable(std::function<void(bool available)> answer) {
    if (!m_bus.isConnected()) {
        answer(false);
        return;
    }
    const auto busCall = [](const QString& method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                              QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"), method);
    };
    // First asks whether some connection owns the service name right now.
    QDBusMessage running = busCall(QStringLiteral("NameHasOwner"));
    running << service;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(running), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answer, busCall](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<bool> owned = *finished;
                if (!owned.isError() && owned.value()) {
                    answer(true);
                    return;
                }
                // Not running yet: the bus may still start it on the first notification.
                auto* activatable = new QDBusPendingCallWatcher(
                    m_bus.asyncCall(busCall(QStringLiteral("ListActivatableNames"))), this);
                connect(activatable, &QDBusPendingCallWatcher::finished, this,
                        [answer](QDBusPendingCallWatcher* listed) {
                            listed->deleteLater();
                            const QDBusPendingReply<QStringList> names = *listed;
                            // An error also counts as false, so a broken bus reads as no
                            // permission.
                            answer(!names.isError() && names.value().contains(service));
                        });
            });
}

void FreedesktopNotifications::post(const PostedNotification& notification,
                                    const NotificationImage& image) {
    if (!m_bus.isConnected()) {
        log(QStringLiteral("local notif add error: no session bus"));
        Q_EMIT posted(0);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify's arguments in order: the application name, 0 to ask for a new notification rather
    // than replace one, the icon named by the desktop entry, title, body, the default action with
    // its label, hints, and -1 to leave the expiry to the service.
    call << QGuiApplication::applicationDisplayName() << uint(0) << desktopEntryName()
         << notification.title << notification.body
         << QStringList{defaultAction, QStringLiteral("開く")} << hintsFor(notification, image)
         << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Copied out of the notification so the reply handler does not depend on the caller's object.
    const QVariantMap payload = notification.payload;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, payload](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    log(QStringLiteral("local notif add error: ") + reply.error().message());
                    // 0 tells listeners the notification was not shown.
                    Q_EMIT posted(0);
                    return;
                }
                // Only notifications the service accepted are remembered, so signals about other
                // programs' ids are ignored.
                m_payloads.insert(reply.value(), payload);
                Q_EMIT posted(reply.value());
            });
}

void FreedesktopNotifications::onActivationToken(uint id, const QString& token) {
    // Tokens for ids that are not ours are dropped.
    if (m_payloads.contains(id))
        m_activationTokens.insert(id, token);
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action) {
    // A token is good for one activation: it never outlives the click it came with.
    const QString token = m_activationTokens.take(id);
    // Only our own notifications, and only their click (the default action).
    if (action != defaultAction || !m_payloads.contains(id))
        return;
    Q_EMIT clicked(m_payloads.value(id), token);
}

// Dropping both entries keeps the hashes from growing; the reason does not matter.
void FreedesktopNotifications::onNotificationClosed(uint id, uint /*reason*/) {
    m_payloads.remove(id);
    m_activationTokens.remove(id);
}

} // namespace velmio::host
