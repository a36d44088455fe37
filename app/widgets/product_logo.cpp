/*
 * Renders the bundled SVG logo into a pixmap of the given height at the application's pixel ratio,
 * and shows it in a label that has a fixed accessible name.
 */
#include "widgets/product_logo.h"

#include "theme/vector_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace velmio {

ProductLogo::ProductLogo(int height, QWidget* parent)
    : QLabel(parent) {
    setAccessibleName(QStringLiteral("ヴェルミオ"));
    QSvgRenderer renderer(QStringLiteral(":/assets/images/velmio.svg"));
    // The width may reach four times the height. For example, a 200×50 picture at height 40
    // becomes 160×40.
    const QSize size = renderer.defaultSize().scaled(height * 4, height, Qt::KeepAspectRatio);
    QPixmap pixmap = transparentPixmap(size, qGuiApp->devicePixelRatio());
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    setPixmap(pixmap);
}

} // namespace velmio
