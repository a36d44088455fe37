/*
 * The tenant tile: a pressable body holding the logo, name and address, a switch button beside it,
 * and an unread badge that sits outside the layout and is moved by hand onto the switch's corner.
 * Both buttons forward to the single clicked signal. setTenant refreshes the texts, the accessible
 * names and the badge. placeBadge runs after each setTenant and each resize because the badge's
 * position depends on the switch's geometry, which follows the tile's size.
 */
#include "shell/sidebar/sidebar_tenant_tile.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/pressable_row.h"
#include "widgets/tenant_logo.h"
#include "widgets/unread_badge.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace velmio {

SidebarTenantTile::SidebarTenantTile(QWidget* parent)
    : QWidget(parent)
    , m_body(new PressableRow(this))
    , m_logo(new TenantLogo(QString(), 32, m_body))
    , m_name(new ElidedLabel(QString(), m_body))
    , m_address(new ElidedLabel(QString(), m_body))
    , m_switch(new IconButton(VectorIcon::Switch, appTheme().sidebar.text,
                              QStringLiteral("テナントを切り替え"), this))
    , m_badge(new UnreadBadge(0, this)) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("tenantTile"));
    m_body->setObjectName(QStringLiteral("tenantTileButton"));
    m_body->setAccessibleDescription(QStringLiteral("テナントの選択を開く"));
    m_body->setFocusShape(theme.rowRadius, QMargins(0, 0, 0, 0));
    m_switch->setObjectName(QStringLiteral("tenantSwitch"));

    m_logo->setObjectName(QStringLiteral("tenantLogo"));
    m_logo->setPlaceholderColors(theme.sidebar.selected, theme.sidebar.secondaryText);
    m_name->setObjectName(QStringLiteral("tenantName"));
    m_name->setFont(theme.font(TextRole::Body, QFont::Bold));
    m_name->setProperty("tone", QStringLiteral("strong"));
    m_address->setObjectName(QStringLiteral("tenantAddress"));
    m_address->setFont(theme.font(TextRole::Caption));
    m_address->setProperty("tone", QStringLiteral("secondary"));
    auto* grid = new QGridLayout(m_body);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(0);
    // The logo spans both rows of column 0, and column 1 takes the stretch, so the name and
    // address get the spare width.
    grid->addWidget(m_logo, 0, 0, 2, 1);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_address, 1, 1);
    grid->setColumnStretch(1, 1);

    m_badge->setObjectName(QStringLiteral("otherTenantsBadge"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_body, &QAbstractButton::clicked, this, &SidebarTenantTile::clicked);
    connect(m_switch, &QAbstractButton::clicked, this, &SidebarTenantTile::clicked);
}

void SidebarTenantTile::setTenant(const std::optional<Tenant>& tenant, const QString& domainSuffix,
                                  qint64 otherTenantsUnread) {
    m_logo->setLogoUrl(tenant ? tenant->logoUrl.value_or(QString()) : QString());
    // With no tenant the tile shows a fixed product name and an empty address, and the spoken name
    // is then the name alone.
    const QString name = tenant ? tenant->name : QStringLiteral("ヴェルミオ");
    // Example: the code abc and the suffix .example.com give abc.example.com.
    const QString address = tenant ? tenant->code + domainSuffix : QString();
    m_name->setFullText(name);
    m_address->setFullText(address);
    const QString spoken = address.isEmpty() ? name : name + QStringLiteral("、") + address;
    if (m_body->accessibleName() != spoken)
        m_body->setAccessibleName(spoken);
    // A total of zero or less gives an empty description and hides the badge.
    const QString news = otherTenantsUnread > 0
                             ? QStringLiteral("他のテナントに未読 %1 件").arg(otherTenantsUnread)
                             : QString();
    if (m_switch->accessibleDescription() != news)
        m_switch->setAccessibleDescription(news);
    m_badge->setCount(otherTenantsUnread);
    m_badge->setAccessibleName(news);
    m_badge->setVisible(otherTenantsUnread > 0);
    placeBadge();
}

void SidebarTenantTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void SidebarTenantTile::placeBadge() {
    // Over the switch's top-right corner, inside the tile.
    const QRect target = m_switch->geometry();
    // Example: with the switch's right edge at 230, a badge 20 wide and a tile 240 wide, x =
    // min(220, 220) = 220. The second term keeps the badge inside the tile.
    const int x = std::min(target.right() - m_badge->width() / 2, width() - m_badge->width());
    // The badge rises a third of its height above the switch, clamped at 0 so it never leaves the
    // top edge.
    m_badge->move(x, std::max(0, target.top() - m_badge->height() / 3));
    // raise keeps the badge stacked above the switch and the body.
    m_badge->raise();
}

} // namespace velmio
