#pragma once

#include "models/tenant.h"

#include <QWidget>

#include <optional>

namespace velmio {

class TenantLogo;
class ElidedLabel;
class IconButton;
class PressableRow;
class UnreadBadge;

// The current tenant: logo, name and address, and the switch with the other
// tenants' unread total at its corner. Both the tile and its switch open the
// tenant choice.
class SidebarTenantTile : public QWidget {
    Q_OBJECT
public:
    explicit SidebarTenantTile(QWidget* parent = nullptr);
    void setTenant(const std::optional<Tenant>& tenant, const QString& domainSuffix,
                   qint64 otherTenantsUnread);

    PressableRow* tileButton() const { return m_body; }
    IconButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();

    PressableRow* m_body;
    TenantLogo* m_logo;
    ElidedLabel* m_name;
    ElidedLabel* m_address;
    IconButton* m_switch;
    UnreadBadge* m_badge;
};

} // namespace velmio
