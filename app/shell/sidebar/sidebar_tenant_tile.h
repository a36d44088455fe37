#pragma once

#include "models/tenant.h"

#include <QFrame>

#include <optional>

class QLabel;

namespace velmio {

class TenantLogo;
class UnreadBadge;

// The current tenant: logo, name and address, and the switch mark with the other
// tenants' unread total. Clicking it opens the tenant choice.
class SidebarTenantTile : public QFrame {
    Q_OBJECT
public:
    explicit SidebarTenantTile(QWidget* parent = nullptr);
    void setTenant(const std::optional<Tenant>& tenant, const QString& domainSuffix,
                   qint64 otherTenantsUnread);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TenantLogo* m_logo;
    QLabel* m_name;
    QLabel* m_address;
    QLabel* m_badge;
};

} // namespace velmio
