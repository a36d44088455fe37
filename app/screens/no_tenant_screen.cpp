/*
 * Builds a static screen with one centred two-line label; it holds no state and reacts to nothing.
 */
#include "screens/no_tenant_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

NoTenantScreen::NoTenantScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("NoTenantScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* text = new QLabel(
        QStringLiteral("所属するテナントがありません。\n管理者にお問い合わせください。"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}

} // namespace velmio
