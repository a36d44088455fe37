/*
 * Installed on the application, the filter sees every object's paint events and fires once, for
 * the first matching widget that is ready.
 */
#include "first_paint_watcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmio::host {

FirstPaintWatcher::FirstPaintWatcher(QString objectName, QObject* parent)
    : QObject(parent)
    , m_objectName(std::move(objectName)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (m_seen || event->type() != QEvent::Paint || watched->objectName() != m_objectName)
        return QObject::eventFilter(watched, event);
    const QVariant ready = watched->property("benchReady");
    auto* widget = qobject_cast<QWidget*>(watched);
    // A paint while benchReady is false is passed over, and later paints are still checked.
    if (widget && (!ready.isValid() || ready.toBool())) {
        m_seen = true;
        // Deferred to the event loop so the callback runs after this paint; the guard skips it if
        // the widget was deleted first.
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(widget)] {
            if (target)
                firstPainted(target);
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmio::host
