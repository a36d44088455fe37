/*
 * A sidebar link row: an icon, its label and an unread dot, laid out left to right, with a rounded
 * highlight painted behind the row while it is highlighted. setHighlighted and setDot each store
 * their part of the state and then call describe, which rebuilds the accessible description from
 * both, so a screen reader hears the 表示中 marker and the dot's meaning together.
 */
#include "shell/sidebar/sidebar_link_row.h"

#include "theme/app_theme.h"
#include "widgets/icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace velmio {

SidebarLinkRow::SidebarLinkRow(VectorIcon icon, const QString& label, QWidget* parent)
    : PressableRow(parent) {
    const AppTheme& theme = appTheme();
    // The dot is made before the layout and stays hidden until setDot. hasDot reads the dot's
    // hidden flag rather than a stored bool.
    m_dot = new IconView(VectorIcon::Dot, theme.unread, 8, this);
    setText(label);
    setAccessibleName(label);
    setFixedHeight(theme.rowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 2, 14, 2);
    layout->setSpacing(8);
    auto* iconView = new IconView(icon, theme.sidebar.text, theme.iconSize, this);
    iconView->setObjectName(QStringLiteral("linkIcon"));
    auto* text = new QLabel(label, this);
    m_dot->setObjectName(QStringLiteral("updateDot"));
    m_dot->hide();
    layout->addWidget(iconView);
    layout->addWidget(text, 1);
    layout->addWidget(m_dot);
}

void SidebarLinkRow::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    describe();
    update();
}

void SidebarLinkRow::setDot(bool visible, const QString& meaning) {
    m_dot->setVisible(visible);
    m_dotMeaning = meaning;
    describe();
}

bool SidebarLinkRow::hasDot() const {
    return !m_dot->isHidden();
}

void SidebarLinkRow::describe() {
    QStringList parts;
    if (m_highlighted)
        parts << QStringLiteral("表示中");
    // A visible dot with an empty meaning adds nothing, so the description can be empty even while
    // the dot is shown.
    if (hasDot() && !m_dotMeaning.isEmpty())
        parts << m_dotMeaning;
    const QString description = parts.join(QStringLiteral("、"));
    // The texts are compared first, so repeated calls with the same state leave the description
    // untouched.
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

void SidebarLinkRow::paintRow(QPainter& painter) {
    if (!m_highlighted)
        return;
    const AppTheme& theme = appTheme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.sidebar.selected);
    // The highlight is inset 6 px at each side and 1 px at the top and bottom, so it stays clear
    // of the row's edges.
    painter.drawRoundedRect(rect().adjusted(6, 1, -6, -1), theme.rowRadius, theme.rowRadius);
}

} // namespace velmio
