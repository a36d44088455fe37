/*
 * Draws the program's icons as QPainterPath geometry on a 24-unit grid, so they scale to any size
 * without bitmaps. paintVectorIcon fits the grid square into the given bounds and picks one of two
 * modes: a solid brush for Star, DragHandle and Dot, or a round-capped 2-unit pen for every other
 * icon. strokeIcon builds each stroked path, handing file-like and composer icons to separate
 * builders, while fillIcon paints the three filled ones. vectorIcon renders one icon into a
 * transparent pixmap at the application's device pixel ratio and wraps it in a QIcon.
 */
#include "theme/vector_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <cmath>

namespace velmio {

namespace {

// Every icon is drawn on a 24 × 24 grid with 2-unit strokes.
constexpr qreal grid = 24.0;

// A closed bell outline that starts and ends at the top (12, 4), plus the clapper as a separate
// open arc below it; Bell and BellOff share it.
QPainterPath bellPath() {
    QPainterPath path;
    path.moveTo(12, 4);
    path.cubicTo(8.7, 4, 7, 6.6, 7, 10);
    path.lineTo(7, 14.5);
    path.lineTo(5, 17);
    path.lineTo(19, 17);
    path.lineTo(17, 14.5);
    path.lineTo(17, 10);
    path.cubicTo(17, 6.6, 15.3, 4, 12, 4);
    path.moveTo(10, 19.5);
    path.quadTo(12, 21.5, 14, 19.5);
    return path;
}

// Two strokes meet at `tip`, each 40° to either side of the direction `angleDegrees`, stepping
// back from the tip by `length`. In y-down coordinates 0° points right, 90° down, 180° left and
// -90° up. For a tip at (12, 15), 90° and length 5, the ends fall near (8.79, 11.17) and (15.21,
// 11.17).
QPainterPath arrowHead(QPointF tip, qreal angleDegrees, qreal length = 4.0) {
    const qreal a = qDegreesToRadians(angleDegrees);
    const qreal spread = qDegreesToRadians(40.0);
    QPainterPath path;
    path.moveTo(tip - length * QPointF(std::cos(a - spread), std::sin(a - spread)));
    path.lineTo(tip);
    path.lineTo(tip - length * QPointF(std::cos(a + spread), std::sin(a + spread)));
    return path;
}

// A door frame (its closed side at `frameX`, open towards `openX`) and an arrow pointing right
// from `arrowFrom` to `arrowTo`: out through the door or in through it.
QPainterPath doorAndArrow(qreal frameX, qreal openX, qreal arrowFrom, qreal arrowTo) {
    // The frame runs from y 5 to y 19 and the arrow along y 12. Logout puts the frame at x 5,
    // opening to x 11, with the arrow from 10 to 20, leaving. Login puts the frame at x 19,
    // opening to x 13, with the arrow from 4 to 14, entering.
    QPainterPath path;
    path.moveTo(openX, 5);
    path.lineTo(frameX, 5);
    path.lineTo(frameX, 19);
    path.lineTo(openX, 19);
    path.moveTo(arrowFrom, 12);
    path.lineTo(arrowTo, 12);
    path.addPath(arrowHead(QPointF(arrowTo, 12), 0));
    return path;
}

// The icons of things a user keeps or opens: files, pictures, dates and their saving.
QPainterPath objectPath(VectorIcon icon) {
    // Any other icon gets an empty path, which draws nothing.
    QPainterPath path;
    switch (icon) {
    case VectorIcon::Download:
        path.moveTo(12, 4);
        path.lineTo(12, 15);
        path.addPath(arrowHead(QPointF(12, 15), 90, 5));
        path.moveTo(5, 14);
        path.lineTo(5, 19);
        path.lineTo(19, 19);
        path.lineTo(19, 14);
        break;
    case VectorIcon::Calendar:
        // The body, a rule under its header, and two ring posts crossing the top edge at x 8.5 and
        // x 15.5.
        path.addRoundedRect(QRectF(4.5, 6, 15, 13.5), 1.5, 1.5);
        path.moveTo(4.5, 10.5);
        path.lineTo(19.5, 10.5);
        for (const qreal x : {8.5, 15.5}) {
            path.moveTo(x, 4);
            path.lineTo(x, 7.5);
        }
        break;
    case VectorIcon::File:
        // closeSubpath cuts the corner diagonally from (18, 8) back to (14, 4); the second subpath
        // draws the fold.
        path.moveTo(14, 4);
        path.lineTo(6, 4);
        path.lineTo(6, 20);
        path.lineTo(18, 20);
        path.lineTo(18, 8);
        path.closeSubpath();
        path.moveTo(14, 4);
        path.lineTo(14, 8);
        path.lineTo(18, 8);
        break;
    case VectorIcon::Image:
        path.addRoundedRect(QRectF(4, 5, 16, 14), 1.5, 1.5);
        path.addEllipse(QPointF(9, 9.5), 1.5, 1.5);
        path.moveTo(4.5, 17.5);
        path.lineTo(10, 12.5);
        path.lineTo(13.5, 15.5);
        path.lineTo(16, 13.5);
        path.lineTo(19.5, 16.5);
        break;
    default:
        break;
    }
    return path;
}

// The composer's icons: attach, a poll, send.
QPainterPath composerPath(VectorIcon icon) {
    QPainterPath path;
    switch (icon) {
    case VectorIcon::Attach:
        path.moveTo(15.5, 7);
        path.lineTo(15.5, 15.5);
        // Each arc starts exactly at the current point, so arcTo adds no joining line. Negative
        // sweeps turn clockwise on screen, giving the outer bottom bend, then the top bend, then
        // the inner bottom bend of the clip.
        path.arcTo(QRectF(8.5, 12, 7, 7), 0, -180);
        path.lineTo(8.5, 6);
        path.arcTo(QRectF(8.5, 3.5, 5, 5), 180, -180);
        path.lineTo(13.5, 15);
        path.arcTo(QRectF(10.5, 13.5, 3, 3), 0, -180);
        path.lineTo(10.5, 8);
        break;
    case VectorIcon::Chart:
        // Each bar rises from the baseline y 19 to its point.
        for (const QPointF bar : {QPointF(7, 13), QPointF(12, 6), QPointF(17, 10)}) {
            path.moveTo(bar.x(), 19);
            path.lineTo(bar);
        }
        break;
    case VectorIcon::Send:
        // The plane's closed outline, then a separate line for its fold.
        path.moveTo(4, 5);
        path.lineTo(20, 12);
        path.lineTo(4, 19);
        path.lineTo(7, 12);
        path.closeSubpath();
        path.moveTo(7, 12);
        path.lineTo(13, 12);
        break;
    default:
        break;
    }
    return path;
}

// Ten points alternate between an outer radius of 9 and an inner radius of 3.9 every 36°, starting
// straight up at -90°. The first is (12, 3.5) and the second is near (14.29, 9.34). The centre
// (12, 12.5) sits half a unit below the grid's middle.
QPainterPath starPath() {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 9.0 : 3.9;
        const qreal angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// The caller has already set the pen. With no default case, a VectorIcon value missing from this
// switch leaves the path empty and draws nothing.
void strokeIcon(QPainter& p, VectorIcon icon) {
    QPainterPath path;
    switch (icon) {
    case VectorIcon::Search:
        path.addEllipse(QPointF(10.5, 10.5), 6, 6);
        path.moveTo(15, 15);
        path.lineTo(20, 20);
        break;
    case VectorIcon::Bell:
        path = bellPath();
        break;
    case VectorIcon::BellOff:
        path = bellPath();
        path.moveTo(4, 4);
        path.lineTo(20, 20);
        break;
    case VectorIcon::Update:
        // arcMoveTo moves to 60° without drawing; the 300° sweep ends at 0° on the right, leaving
        // a 60° gap at the upper right, and the head there points up.
        path.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        path.arcTo(QRectF(5, 5, 14, 14), 60, 300);
        path.addPath(arrowHead(path.currentPosition(), -90));
        break;
    case VectorIcon::Logout:
        path = doorAndArrow(5, 11, 10, 20);
        break;
    case VectorIcon::Login:
        path = doorAndArrow(19, 13, 4, 14);
        break;
    case VectorIcon::ProgressRing:
        // A three-quarter ring from the top, leaving a 90° gap.
        path.arcMoveTo(QRectF(5, 5, 14, 14), 90);
        path.arcTo(QRectF(5, 5, 14, 14), 90, 270);
        break;
    case VectorIcon::Plus:
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        break;
    case VectorIcon::Switch:
        path.moveTo(5, 8.5);
        path.lineTo(19, 8.5);
        path.addPath(arrowHead(QPointF(19, 8.5), 0));
        path.moveTo(19, 15.5);
        path.lineTo(5, 15.5);
        path.addPath(arrowHead(QPointF(5, 15.5), 180));
        break;
    case VectorIcon::Chevron:
        path.moveTo(9.5, 6);
        path.lineTo(15.5, 12);
        path.lineTo(9.5, 18);
        break;
    case VectorIcon::Building:
        path.addRect(QRectF(6, 4, 12, 16));
        // The windows are 1-unit dashes; with the 2-unit round-capped pen they read as small
        // rounded blocks.
        for (const qreal y : {8.0, 12.0})
            for (const qreal x : {9.5, 14.5}) {
                path.moveTo(x - 0.5, y);
                path.lineTo(x + 0.5, y);
            }
        path.moveTo(11, 20);
        path.lineTo(11, 16);
        path.lineTo(13, 16);
        path.lineTo(13, 20);
        break;
    case VectorIcon::Chat:
        path.moveTo(5, 6);
        path.lineTo(19, 6);
        path.lineTo(19, 16);
        path.lineTo(11, 16);
        path.lineTo(7, 19.5);
        path.lineTo(7, 16);
        path.lineTo(5, 16);
        path.closeSubpath();
        break;
    case VectorIcon::Person:
        path.addEllipse(QPointF(12, 8.5), 3.5, 3.5);
        path.moveTo(5, 19.5);
        path.cubicTo(5, 15.5, 8.5, 13.5, 12, 13.5);
        path.cubicTo(15.5, 13.5, 19, 15.5, 19, 19.5);
        break;
    case VectorIcon::Check:
        path.moveTo(5, 12.5);
        path.lineTo(10, 17.5);
        path.lineTo(19, 7);
        break;
    case VectorIcon::Back:
        path.moveTo(19, 12);
        path.lineTo(5, 12);
        path.addPath(arrowHead(QPointF(5, 12), 180, 6));
        break;
    case VectorIcon::Close:
        path.moveTo(6.5, 6.5);
        path.lineTo(17.5, 17.5);
        path.moveTo(17.5, 6.5);
        path.lineTo(6.5, 17.5);
        break;
    case VectorIcon::Download:
    case VectorIcon::Calendar:
    case VectorIcon::File:
    case VectorIcon::Image:
        path = objectPath(icon);
        break;
    case VectorIcon::Attach:
    case VectorIcon::Chart:
    case VectorIcon::Send:
        path = composerPath(icon);
        break;
    // These are filled, not stroked; paintVectorIcon sends them to fillIcon.
    case VectorIcon::DragHandle:
    case VectorIcon::Star:
    case VectorIcon::Dot:
        return;
    }
    p.drawPath(path);
}

void fillIcon(QPainter& p, VectorIcon icon) {
    if (icon == VectorIcon::Star) {
        // The caller sets no pen, so each shape is drawn by the brush alone.
        p.drawPath(starPath());
    } else if (icon == VectorIcon::DragHandle) {
        // A 2 × 3 grid of dots, each of radius 1.7.
        for (const qreal y : {6.0, 12.0, 18.0})
            for (const qreal x : {9.0, 15.0})
                p.drawEllipse(QPointF(x, y), 1.7, 1.7);
    } else if (icon == VectorIcon::Dot) {
        // Fills the whole grid square, so the dot is a circle of the full side.
        p.drawEllipse(QRectF(0, 0, grid, grid));
    }
}

} // namespace

void paintVectorIcon(QPainter& painter, VectorIcon icon, const QRectF& bounds,
                     const QColor& color) {
    // save and restore keep the transform, pen, brush and render hint from leaking to the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller side keeps the icon square and centred. For bounds (0, 0, 32, 20) the side is
    // 20, the grid's origin moves to (6, 0) and the scale is 20/24 ≈ 0.83.
    const qreal side = std::min(bounds.width(), bounds.height());
    painter.translate(bounds.center() - QPointF(side, side) / 2);
    painter.scale(side / grid, side / grid);
    // This set must match the icons fillIcon handles; any other icon is stroked.
    if (icon == VectorIcon::Star || icon == VectorIcon::DragHandle || icon == VectorIcon::Dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        fillIcon(painter, icon);
    } else {
        // The width is in grid units, so it scales with the icon: a 16 px icon gets a stroke of
        // about 1.33 px.
        painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        strokeIcon(painter, icon);
    }
    painter.restore();
}

QPixmap transparentPixmap(QSize size, qreal ratio) {
    // The pixmap's physical size is `size` × `ratio`: 16 at ratio 2 gives 32 × 32 device pixels.
    // Setting the ratio makes painters and layouts see 16 × 16 logical pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Filled because a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon vectorIcon(VectorIcon icon, const QColor& color, int size) {
    // Falls back to 1 when no QGuiApplication exists yet.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = transparentPixmap(QSize(size, size), ratio);
    QPainter painter(&pixmap);
    paintVectorIcon(painter, icon, QRectF(0, 0, size, size), color);
    // Painting is ended before the pixmap is wrapped, so the QIcon receives the finished image.
    painter.end();
    return QIcon(pixmap);
}

} // namespace velmio
