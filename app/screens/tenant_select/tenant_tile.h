#pragma once

#include "models/tenant.h"

#include <QFrame>

namespace velmio {

// One tenant of the tenant choice: logo, name, address, unread badge, role and chevron.
class TenantTile : public QFrame {
    Q_OBJECT
public:
    TenantTile(const Tenant& tenant, const QString& domainSuffix, QWidget* parent = nullptr);

    static QString roleLabel(const QString& role);

Q_SIGNALS:
    void chosen(const QString& code);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeLogo(const Tenant& tenant);
    QString m_code;
};

} // namespace velmio
