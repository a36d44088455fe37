/*
 * Makes a widget act as a single button. It takes focus only by Tab, clicks on Enter or Return,
 * and paints a theme-coloured focus ring over whatever a subclass draws in paintRow. The
 * constructor registers the accessible interface so that screen readers see one button.
 */
#include "widgets/pressable_row.h"

#include "theme/app_theme.h"
#include "widgets/pressable_row_accessible.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmio {

PressableRow::PressableRow(QWidget* parent)
    : QAbstractButton(parent)
    , m_focusRadius(appTheme().rowRadius)
    , m_focusInset(6, 1, 6, 1) {
    PressableRowAccessible::install();
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PressableRow::setFocusShape(int radius, QMargins inset) {
    m_focusRadius = radius;
    m_focusInset = inset;
    update();
}

void PressableRow::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored, so holding the key down clicks only once. Every other key, including
    // Space, goes to QAbstractButton.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PressableRow::focusInEvent(QFocusEvent* event) {
    // The ring depends on hasFocus, so gaining focus must repaint.
    QAbstractButton::focusInEvent(event);
    update();
}

void PressableRow::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // Losing focus repaints as well, to erase the ring.
    update();
}

void PressableRow::paintRow(QPainter&) {}

void PressableRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRow(painter);
    if (!hasFocus())
        return;
    const AppTheme& theme = appTheme();
    // The pen is centred on the path, so the rectangle is pulled in by half the pen width to keep
    // the whole stroke inside the inset. For example, a 2-pixel ring moves in by 1.
    const qreal half = theme.focusRingWidth / 2.0;
    painter.setPen(QPen(theme.focusRing, theme.focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(
        QRectF(rect().marginsRemoved(m_focusInset)).adjusted(half, half, -half, -half),
        m_focusRadius, m_focusRadius);
}

} // namespace velmio
