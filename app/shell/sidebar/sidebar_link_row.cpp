#include "shell/sidebar/sidebar_link_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace velmio {

SidebarLinkRow::SidebarLinkRow(const QString& icon, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_dot(new QLabel(this)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 2, 14, 2);
    auto* iconLabel = new QLabel(icon, this);
    iconLabel->setFixedWidth(18);
    auto* text = new QLabel(label, this);
    text->setStyleSheet(QStringLiteral("color: #B8C2C5;"));
    m_dot->setObjectName(QStringLiteral("updateDot"));
    m_dot->setFixedSize(8, 8);
    m_dot->setStyleSheet(QStringLiteral("background: #DC2626; border-radius: 4px;"));
    m_dot->hide();
    layout->addWidget(iconLabel);
    layout->addWidget(text, 1);
    layout->addWidget(m_dot);
}

void SidebarLinkRow::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void SidebarLinkRow::setDot(bool visible) {
    m_dot->setVisible(visible);
}

bool SidebarLinkRow::hasDot() const {
    return !m_dot->isHidden();
}

void SidebarLinkRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void SidebarLinkRow::paintEvent(QPaintEvent*) {
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF2F383B));
    painter.drawRoundedRect(rect().adjusted(6, 1, -6, -1), 6, 6);
}

} // namespace velmio
