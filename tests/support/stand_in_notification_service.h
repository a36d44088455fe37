#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace velmio::test {

// A stand-in for the desktop's notification service on a bus of the test's (a keyring
// fixture's): it owns org.freedesktop.Notifications, answers Notify with ids of its own and
// plays a click as a real service sends it: ActivationToken (when it has one), then
// ActionInvoked with the default action.
class StandInNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit StandInNotificationService(const QString& busAddress);
    ~StandInNotificationService() override;

    // Takes the service name; false with `error()` otherwise.
    bool start();
    const QString& error() const { return m_error; }

    // The summaries of the notifications received, in order; a notification's id is its
    // position plus one.
    const QStringList& summaries() const { return m_summaries; }
    // Their "desktop-entry" hints, in the same order: the entry whose icon the service shows.
    const QStringList& desktopEntries() const { return m_desktopEntries; }
    // Sends the click of notification `id`; an empty token sends none, as older services do.
    void click(uint id, const QString& activationToken);

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_summaries;
    QStringList m_desktopEntries;
    QString m_error;
};

} // namespace velmio::test
