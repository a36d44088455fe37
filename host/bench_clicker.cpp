#include "bench_clicker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velmio::host {

namespace {

void click(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace

BenchClicker::BenchClicker(QString objectName, QObject* parent)
    : QObject(parent)
    , m_objectName(std::move(objectName)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool BenchClicker::eventFilter(QObject* watched, QEvent* event) {
    if (!m_clicked && event->type() == QEvent::Paint && watched->objectName() == m_objectName) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            m_clicked = true;
            QTimer::singleShot(0, this, [target = QPointer<QWidget>(widget)] {
                if (target)
                    click(target);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmio::host
