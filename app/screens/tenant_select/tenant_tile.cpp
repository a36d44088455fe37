#include "screens/tenant_select/tenant_tile.h"

#include "widgets/elided_label.h"
#include "widgets/tenant_logo.h"
#include "widgets/unread_badge.h"

#include <QGridLayout>
#include <QMouseEvent>

namespace velmio {

TenantTile::TenantTile(const Tenant& tenant, const QString& domainSuffix, QWidget* parent)
    : QFrame(parent)
    , m_code(tenant.code) {
    setObjectName(QStringLiteral("tenantTile-") + tenant.code);
    setCursor(Qt::PointingHandCursor);
    const bool unread = tenant.unreadCount > 0;
    setStyleSheet(unread ? QStringLiteral("#%1 { border: 1.5px solid #C59B49; border-radius: 12px;"
                                          " background: #FBF6EA; }")
                               .arg(objectName())
                         : QStringLiteral("#%1 { border: 1px solid #E3E8EA; border-radius: 12px;"
                                          " background: white; }")
                               .arg(objectName()));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setHorizontalSpacing(12);
    layout->addWidget(new TenantLogo(tenant.logoUrl.value_or(QString()), 40, this), 0, 0, 2, 1);

    auto* name = new ElidedLabel(tenant.name, this);
    name->setObjectName(QStringLiteral("tenantName"));
    name->setStyleSheet(unread ? QStringLiteral("font-weight: 800;")
                               : QStringLiteral("font-weight: 600;"));
    auto* address = new ElidedLabel(tenant.code + domainSuffix, this);
    address->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(name, 0, 1);
    layout->addWidget(address, 1, 1);
    layout->setColumnStretch(1, 1);

    int column = 2;
    if (unread)
        layout->addWidget(new UnreadBadge(tenant.unreadCount, this), 0, column++, 2, 1);
    auto* role = new QLabel(roleLabel(tenant.role), this);
    role->setObjectName(QStringLiteral("roleLabel"));
    role->setStyleSheet(tenant.role == QLatin1String("owner") ? QStringLiteral("color: #C59B49;")
                                                              : QStringLiteral("color: #7C8B90;"));
    layout->addWidget(role, 0, column++, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("›"), this), 0, column, 2, 1);
}

QString TenantTile::roleLabel(const QString& role) {
    if (role == QLatin1String("owner"))
        return QStringLiteral("オーナー");
    if (role == QLatin1String("admin"))
        return QStringLiteral("管理者");
    return QStringLiteral("メンバー");
}

void TenantTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT chosen(m_code);
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmio
