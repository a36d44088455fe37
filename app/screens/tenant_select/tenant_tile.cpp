/*
 * Builds one clickable row for a tenant in the tenant choice and emits `chosen` with the tenant's
 * code when it is clicked. The row shows a logo spanning both grid rows, the name over the address
 * in a stretching column, then an optional unread badge, the role label and a chevron. Whether the
 * tenant has unread messages is fixed at construction in `m_unread`, which sets the name's weight
 * and lets `paintRow` pick the accent border and tint. `roleLabel` and `spokenName` are static, so
 * the same texts can be built without a tile.
 */
#include "screens/tenant_select/tenant_tile.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icon_view.h"
#include "widgets/tenant_logo.h"
#include "widgets/unread_badge.h"

#include <QGridLayout>
#include <QPainter>

namespace velmio {

// `m_unread` is read once here, so a later change in the unread count only shows in a newly built
// tile.
TenantTile::TenantTile(const Tenant& tenant, const QString& domainSuffix, QWidget* parent)
    : PressableRow(parent)
    , m_code(tenant.code)
    , m_unread(tenant.unreadCount > 0) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("tenantTile-") + tenant.code);
    setAccessibleName(spokenName(tenant, domainSuffix));
    // Inside the border, so that it shows next to the accent border of an unread tenant.
    setFocusShape(theme.tileRadius - 3, QMargins(3, 3, 3, 3));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(2);
    // The logo spans rows 0 and 1 of column 0, so it sits beside both the name and the address.
    layout->addWidget(new TenantLogo(tenant.logoUrl.value_or(QString()), 40, this), 0, 0, 2, 1);

    auto* name = new ElidedLabel(tenant.name, this);
    name->setObjectName(QStringLiteral("tenantName"));
    name->setFont(theme.font(TextRole::Body, m_unread ? QFont::ExtraBold : QFont::DemiBold));
    auto* address = new ElidedLabel(tenant.code + domainSuffix, this);
    address->setObjectName(QStringLiteral("tenantAddress"));
    address->setFont(theme.font(TextRole::Small));
    address->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(name, 0, 1);
    layout->addWidget(address, 1, 1);
    // Only column 1 stretches, so the name and address take the spare width and elide, while the
    // badge, role and chevron keep their natural widths.
    layout->setColumnStretch(1, 1);

    // The column counter moves the trailing widgets along when the badge exists: badge at 2, role
    // at 3, chevron at 4; without unread messages, role at 2 and chevron at 3.
    int column = 2;
    if (m_unread)
        layout->addWidget(new UnreadBadge(tenant.unreadCount, this), 0, column++, 2, 1);
    auto* role = new QLabel(roleLabel(tenant.role), this);
    role->setObjectName(QStringLiteral("roleLabel"));
    role->setFont(theme.font(TextRole::Small));
    // Only the exact role "owner" gets the "accent" role property; every other role is "muted".
    role->setProperty("role", tenant.role == QLatin1String("owner") ? QStringLiteral("accent")
                                                                    : QStringLiteral("muted"));
    layout->addWidget(role, 0, column++, 2, 1);
    layout->addWidget(new IconView(VectorIcon::Chevron, &AppTheme::hint, theme.iconSize, this), 0,
                      column, 2, 1);
    // The lambda emits the stored code rather than the tile, so listeners need no pointer to the
    // tile.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(m_code); });
}

// Any role other than "owner" or "admin", including an empty one, falls through to the member
// label.
QString TenantTile::roleLabel(const QString& role) {
    if (role == QLatin1String("owner"))
        return QStringLiteral("オーナー");
    if (role == QLatin1String("admin"))
        return QStringLiteral("管理者");
    return QStringLiteral("メンバー");
}

// Parts are joined in a fixed order with the ideographic comma. Example: name "A", code "abc",
// suffix ".x", unread 3, role "admin" gives "A、abc.x、" followed by the badge's spoken text for 3,
// then "、管理者". With no unread messages, the count part is left out.
QString TenantTile::spokenName(const Tenant& tenant, const QString& domainSuffix) {
    QStringList parts{tenant.name, tenant.code + domainSuffix};
    if (tenant.unreadCount > 0)
        parts << UnreadBadge::spokenText(tenant.unreadCount);
    parts << roleLabel(tenant.role);
    return parts.join(QStringLiteral("、"));
}

void TenantTile::paintRow(QPainter& painter) {
    const AppTheme& theme = appTheme();
    // The rectangle is inset by half the pen width on every side because the stroke is centred on
    // the path. With the 1.5 border of an unread tile, the inset is 0.75, so the whole stroke
    // stays inside the widget.
    const qreal border = m_unread ? 1.5 : 1.0;
    painter.setPen(QPen(m_unread ? theme.accent : theme.divider, border));
    painter.setBrush(m_unread ? theme.unreadTint : theme.surface);
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), theme.tileRadius,
        theme.tileRadius);
}

} // namespace velmio
