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
} // namespace

BottomSheet::BottomSheet(QWidget* parent, int radius)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_radius(radius >= 0 ? radius : appTheme().cardRadius) {
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BottomSheet::setSheetHeight(int height) {
    m_height = height;
    setFixedHeight(height);
}

void BottomSheet::setHeightShare(qreal share) {
    m_share = share;
}

void BottomSheet::addDragHandle(QBoxLayout* layout, QWidget* owner) {
    auto* handle = new QFrame(owner ? owner : this);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(handleSize);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(appTheme().sheetHandle.name())
                              .arg(handleSize.height() / 2));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
}

void BottomSheet::placeAtBottom() {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    int height = area.height();
    if (m_height)
        height = *m_height;
    else if (m_share)
        height = int(area.height() * *m_share);
    else
        height = std::min(sizeHint().height(), int(area.height() * largestShare));
    setFixedSize(area.width(), height);
    move(area.left(), area.bottom() + 1 - height);
}

void BottomSheet::showEvent(QShowEvent* event) {
    placeAtBottom();
    QDialog::showEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    // Return must not close the sheet through a default button: fields and rows take it.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    const AppTheme& theme = appTheme();
    const qreal radius = m_radius;
    const QRectF area = rect();
    // Rounded at the top only: the bottom edge sits on the window's own.
    QPainterPath path;
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surface);
    painter.drawPath(path);
}

} // namespace velmio
