/*
 * A row of zoom controls that only reports presses: each button's clicked is forwarded as one of
 * the four request signals, and the preview that owns the zoom calls showScale() to update the
 * percentage and which of in and out are enabled. The widgets sit in the row in creation order:
 * out, the percentage label, in, actual size, fit.
 */
#include "screens/viewer/zoom_bar.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace velmio {

ZoomBar::ZoomBar(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("imageZoomBar"));
    // Lets the style sheet's panel background and rounded corners paint on this frame.
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(QStringLiteral("拡大縮小"));
    const AppTheme& theme = appTheme();
    setStyleSheet(QStringLiteral("#imageZoomBar { background: %1; border-radius: %2px; }")
                      .arg(theme.viewerPanel.name())
                      .arg(theme.rowRadius));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);

    m_out = addButton(QStringLiteral("−"), QStringLiteral("縮小"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("imageZoomPercent"));
    m_percent->setAlignment(Qt::AlignCenter);
    // Room for four digits, so that the bar does not jump while zooming.
    m_percent->setMinimumWidth(
        m_percent->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
    row->addWidget(m_percent);
    m_in = addButton(QStringLiteral("+"), QStringLiteral("拡大"));
    m_actual = addButton(QStringLiteral("100 %"), QStringLiteral("実際のサイズ (100 %)"));
    m_fit = addButton(QStringLiteral("画面に合わせる"), QStringLiteral("画面に合わせる"));
    connect(m_out, &QToolButton::clicked, this, &ZoomBar::zoomOutRequested);
    connect(m_in, &QToolButton::clicked, this, &ZoomBar::zoomInRequested);
    connect(m_actual, &QToolButton::clicked, this, &ZoomBar::actualSizeRequested);
    connect(m_fit, &QToolButton::clicked, this, &ZoomBar::fitRequested);
}

// Appends through layout(), so it needs the QHBoxLayout already set on this frame.
QToolButton* ZoomBar::addButton(const QString& text, const QString& action) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setAccessibleName(action);
    button->setToolTip(action);
    layout()->addWidget(button);
    return button;
}

void ZoomBar::showScale(qreal scale, bool canZoomIn, bool canZoomOut) {
    // Rounded to a whole percent: a scale of 1.234 gives lround(123.4) = 123, shown as "123 %".
    m_percent->setText(QString::number(std::lround(scale * 100)) + QStringLiteral(" %"));
    m_percent->setAccessibleName(QStringLiteral("表示倍率 ") + m_percent->text());
    m_in->setEnabled(canZoomIn);
    m_out->setEnabled(canZoomOut);
}

QString ZoomBar::percentText() const {
    return m_percent->text();
}

} // namespace velmio
