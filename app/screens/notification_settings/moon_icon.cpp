/*
 * Draws the do-not-disturb crescent by subtracting a second ellipse from a disc, then fills it or
 * strokes it in the given colour on a transparent square pixmap made for the application's device
 * pixel ratio.
 */
#include "screens/notification_settings/moon_icon.h"

#include "theme/vector_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmio {

QIcon moonIcon(const QColor& color, bool filled, int size) {
    QPixmap pixmap = transparentPixmap(QSize(size, size), qGuiApp->devicePixelRatio());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(2, 2, size - 4, size - 4));
    QPainterPath bite;
    // The bite starts at 38% of the width. At size 24 the disc is (2, 2, 20, 20) and the bite is
    // (9.12, 0, 20, 18), which leaves the crescent on the left.
    bite.addEllipse(QRectF(size * 0.38, 0, size - 4, size - 6));
    const QPainterPath crescent = disc.subtracted(bite);
    if (filled) {
        painter.fillPath(crescent, color);
    } else {
        painter.setPen(QPen(color, 1.5));
        painter.drawPath(crescent);
    }
    return QIcon(pixmap);
}

} // namespace velmio
