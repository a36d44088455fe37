#pragma once

#include <QWidget>

namespace velmio {

// Shown to a signed-in user who belongs to no tenant.
class NoTenantScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoTenantScreen(QWidget* parent = nullptr);
};

} // namespace velmio
