#pragma once

#include <QLabel>

namespace velmio {

// The small chip beside an owner ("オーナー", gold) or an administrator ("管理者", dark).
class RoleChip : public QLabel {
    Q_OBJECT
public:
    // Null for a role that has no chip.
    static RoleChip* forRole(const QString& role, QWidget* parent);

private:
    RoleChip(const QString& text, const QColor& ground, QWidget* parent);
};

} // namespace velmio
