/*
 * Prints the monotonic time and the widget's name, then sends a left click to the widget's centre
 * as a synthetic press and release.
 */
#include "bench_clicker.h"

#include "monotonic_clock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace velmio::host {

void BenchClicker::firstPainted(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    // Benchmarks time what a click starts from here.
    std::printf("click-ns=%lld %s\n", monotonicNanoseconds(), qPrintable(widget->objectName()));
    std::fflush(stdout);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace velmio::host
