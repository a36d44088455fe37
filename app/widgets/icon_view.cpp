/*
 * Draws a fixed-size vector icon that lets mouse events pass through to whatever is under it,
 * optionally over a rounded backdrop. An instance built with a colour role reads that role from
 * the theme at construction and again in the callback it registers for theme changes.
 */
#include "widgets/icon_view.h"

#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QPainter>

namespace velmio {

IconView::IconView(VectorIcon icon, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

IconView::IconView(VectorIcon icon, ThemeColor role, int size, QWidget* parent)
    : IconView(icon, QColor(), size, parent) {
    // Both this callback and the read below take the colour through a pointer to a member of the
    // theme, so each change repaints with the role's current value.
    onThemeChanged(this, [this, role] {
        m_color = appTheme().*role;
        update();
    });
    m_color = appTheme().*role;
}

void IconView::setBackdrop(const QColor& color, int radius) {
    m_backdrop = color;
    m_backdropRadius = radius;
    update();
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRectF bounds(rect());
    if (m_backdrop.isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_backdrop);
        painter.drawRoundedRect(bounds, m_backdropRadius, m_backdropRadius);
        // With a backdrop, the icon shrinks by a quarter of the width on each side. For example, a
        // 32-pixel view draws its icon in the middle 16 pixels.
        const qreal margin = bounds.width() / 4;
        bounds.adjust(margin, margin, -margin, -margin);
    }
    paintVectorIcon(painter, m_icon, bounds, m_color);
}

} // namespace velmio
