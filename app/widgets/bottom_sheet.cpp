/*
 * Lays out and paints a modal, frameless dialog that sits either along the bottom of its parent's
 * window or centred over it. heightWithin picks the height and place applies it together with the
 * position. place runs on every show, so the sheet takes the size the window has when it opens.
 * The background is translucent, so the painted shape, rounded at the top only or all round, is
 * all that can be seen. Escape rejects the sheet, and every other key goes to QWidget's handler
 * instead of QDialog's.
 */
#include "widgets/bottom_sheet.h"

#include "theme/app_theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmio {

namespace {
constexpr qreal largestShare = 0.9;
constexpr QSize handleSize(40, 4);
constexpr int centredMargin = 24; // the window's edge left free around a centred sheet
} // namespace

// A negative radius, which is the default, takes the theme's card radius.
BottomSheet::BottomSheet(QWidget* parent, int radius)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_radius(radius >= 0 ? radius : appTheme().cardRadius) {
    setModal(true);
    // A translucent background leaves the pixels outside the painted rounded shape see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

void BottomSheet::setSheetHeight(int height) {
    m_height = height;
    setFixedHeight(height);
}

void BottomSheet::setHeightShare(qreal share) {
    m_share = share;
}

void BottomSheet::setPlacement(SheetPlacement placement) {
    m_placement = placement;
}

void BottomSheet::addDragHandle(QBoxLayout* layout, QWidget* owner) {
    auto* handle = new QFrame(owner ? owner : this);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(handleSize);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(appTheme().sheetHandle.name())
                              .arg(handleSize.height() / 2));
    // The radius is half the bar's height, so both ends of the bar are round.
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    // Kept so that showEvent can hide the bar when the sheet is centred.
    m_handle = handle;
}

// A fixed height comes first, capped at the space there is. A share comes next and has no cap.
// Otherwise the sheet takes its content's size hint up to largestShare, so a hint of 900 in 800
// pixels gives 720.
int BottomSheet::heightWithin(int available) const {
    if (m_height)
        return std::min(*m_height, available);
    if (m_share)
        return int(available * *m_share);
    return std::min(sizeHint().height(), int(available * largestShare));
}

void BottomSheet::place() {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent window the sheet keeps whatever size and position it already has.
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (m_placement == SheetPlacement::Bottom) {
        const int height = heightWithin(area.height());
        setFixedSize(area.width(), height);
        // bottom() is the window's last row, so adding 1 gives its end: a 300-pixel sheet in a
        // window at y 100 that is 800 high lands at y 600.
        move(area.left(), area.bottom() + 1 - height);
        return;
    }
    // The width is capped at centredMaxWidth and at the window's width less a margin on each side,
    // so a 500-wide window gives 452.
    const QSize size(std::min(centredMaxWidth, area.width() - 2 * centredMargin),
                     heightWithin(area.height() - 2 * centredMargin));
    setFixedSize(size);
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void BottomSheet::showEvent(QShowEvent* event) {
    // The handle marks a sheet that rises from the bottom; a centred dialog has none.
    if (m_handle)
        m_handle->setVisible(m_placement == SheetPlacement::Bottom);
    // Placed before the base show, so the fixed size and position are already set when the sheet
    // appears.
    place();
    QDialog::showEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    // Return must not close the sheet through a default button: fields and rows take it.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Skipping QDialog's handler is what keeps Return from reaching a default button.
    QWidget::keyPressEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    const AppTheme& theme = appTheme();
    const qreal radius = m_radius;
    const QRectF area = rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surface);
    if (m_placement == SheetPlacement::Centred) {
        // The half-pixel inset keeps the one-pixel border inside the widget.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        return;
    }
    // Rounded at the top only: the bottom edge sits on the window's own.
    QPainterPath path;
    // The outline starts at the bottom-left, goes up and around both top corners, comes down the
    // right side, and closes along the bottom.
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    painter.drawPath(path);
}

} // namespace velmio
