#include "shell/sidebar/sidebar_tenant_tile.h"

#include "widgets/elided_label.h"
#include "widgets/tenant_logo.h"
#include "widgets/unread_badge.h"

#include <QGridLayout>
#include <QMouseEvent>

namespace velmio {

SidebarTenantTile::SidebarTenantTile(QWidget* parent)
    : QFrame(parent)
    , m_logo(new TenantLogo(QString(), 32, this))
    , m_name(new ElidedLabel(QString(), this))
    , m_address(new ElidedLabel(QString(), this))
    , m_badge(new QLabel(this)) {
    setObjectName(QStringLiteral("tenantTile"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    m_logo->setPlaceholderColor(QColor(0xFF2F383B));
    m_name->setObjectName(QStringLiteral("tenantName"));
    m_name->setStyleSheet(QStringLiteral("color: white; font-weight: 700;"));
    m_address->setObjectName(QStringLiteral("tenantAddress"));
    m_address->setStyleSheet(QStringLiteral("color: #8A9A9E; font-size: 11px;"));
    auto* switchMark = new QLabel(QStringLiteral("⇄"), this);
    switchMark->setStyleSheet(QStringLiteral("color: #B8C2C5;"));
    m_badge->setObjectName(QStringLiteral("otherTenantsBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedHeight(16); // a pill: the radius is half the height
    m_badge->setMinimumWidth(16);
    m_badge->setStyleSheet(QStringLiteral("background: #DC2626; color: white; border-radius: 8px;"
                                          " padding: 0 5px; font-size: 10px; font-weight: 700;"));
    layout->addWidget(m_logo, 0, 0, 2, 1);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(m_address, 1, 1);
    layout->addWidget(switchMark, 0, 2, 2, 1);
    layout->addWidget(m_badge, 0, 3, 1, 1, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
}

void SidebarTenantTile::setTenant(const std::optional<Tenant>& tenant, const QString& domainSuffix,
                                  qint64 otherTenantsUnread) {
    m_logo->setLogoUrl(tenant ? tenant->logoUrl.value_or(QString()) : QString());
    static_cast<ElidedLabel*>(m_name)->setFullText(tenant ? tenant->name
                                                          : QStringLiteral("ヴェルミオ"));
    static_cast<ElidedLabel*>(m_address)->setFullText(tenant ? tenant->code + domainSuffix
                                                             : QString());
    m_badge->setVisible(otherTenantsUnread > 0);
    m_badge->setText(UnreadBadge::textFor(otherTenantsUnread));
}

void SidebarTenantTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmio
