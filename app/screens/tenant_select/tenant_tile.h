#pragma once

#include "models/tenant.h"
#include "widgets/pressable_row.h"

namespace velmio {

// One tenant of the tenant choice: logo, name, address, unread badge, role and
// chevron, pressed as one button.
class TenantTile : public PressableRow {
    Q_OBJECT
public:
    TenantTile(const Tenant& tenant, const QString& domainSuffix, QWidget* parent = nullptr);

    const QString& code() const { return m_code; }

    static QString roleLabel(const QString& role);
    // What a screen reader says for the tile: name, address, unread count and role.
    static QString spokenName(const Tenant& tenant, const QString& domainSuffix);

Q_SIGNALS:
    void chosen(const QString& code);

protected:
    void paintRow(QPainter& painter) override;

private:
    QString m_code;
    bool m_unread;
};

} // namespace velmio
