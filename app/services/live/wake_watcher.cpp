/*
 * Subscribes to logind's PrepareForSleep signal and turns its false argument into `woke`.
 */
#include "services/live/wake_watcher.h"

#include <QDBusConnection>

namespace velmio {

WakeWatcher::WakeWatcher(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Records whether the subscription took hold; a failure leaves the watcher silent.
    m_watching = bus.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

void WakeWatcher::onPrepareForSleep(bool sleeping) {
    if (!sleeping)
        Q_EMIT woke();
}

} // namespace velmio
