/*
 * Exports itself on its own connection to the given bus under the desktop notification service's
 * name and object path, records what each Notify call carries, and sends the signals such a
 * service emits. The constructor only connects. start() then exports the object before it claims
 * the name, so the name never points at a missing object. Each instance uses a connection name
 * with a fresh UUID, so several can exist in one process. The destructor unregisters the object
 * and the name and closes that named connection.
 */
#include "stand_in_notification_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>

namespace velmio::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// The UUID keeps this connection's name apart from other named connections in the process.
StandInNotificationService::StandInNotificationService(const QString& busAddress)
    : m_connectionName(QStringLiteral("stand-in-notifications-") +
                       QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName)) {}

StandInNotificationService::~StandInNotificationService() {
    m_bus.unregisterObject(objectPath);
    m_bus.unregisterService(serviceName);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool StandInNotificationService::start() {
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no bus: ") + m_bus.lastError().message();
        return false;
    }
    // ExportAllSlots makes the public slots callable as methods of the interface named in
    // Q_CLASSINFO.
    if (!m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)) {
        m_error = QStringLiteral("could not export the service object");
        return false;
    }
    if (!m_bus.registerService(serviceName)) {
        m_error = QStringLiteral("could not take the service name: ") + m_bus.lastError().message();
        return false;
    }
    return true;
}

uint StandInNotificationService::Notify(const QString& /*appName*/, uint /*replacesId*/,
                                        const QString& /*appIcon*/, const QString& summary,
                                        const QString& /*body*/, const QStringList& /*actions*/,
                                        const QVariantMap& hints, int /*timeout*/) {
    // Ids come from the count after appending, so the first notification gets 1 and the second 2;
    // replacesId is not read, so a replacement gets a new id as well.
    m_summaries << summary;
    m_desktopEntries << hints.value(QStringLiteral("desktop-entry")).toString();
    return uint(m_summaries.size());
}

QStringList StandInNotificationService::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void StandInNotificationService::CloseNotification(uint id) {
    // Reason 3 is the notification spec's code for a notification closed by a CloseNotification
    // call.
    emitSignal(QStringLiteral("NotificationClosed"), {id, 3u});
}

void StandInNotificationService::click(uint id, const QString& activationToken) {
    // The token signal goes before ActionInvoked, so a receiver has the token in hand when it
    // handles the action.
    if (!activationToken.isEmpty())
        emitSignal(QStringLiteral("ActivationToken"), {id, activationToken});
    emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
}

void StandInNotificationService::emitSignal(const QString& name, const QVariantList& arguments) {
    // The service name is passed as the signal's interface name, since it is the same string as
    // the interface.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

} // namespace velmio::test
