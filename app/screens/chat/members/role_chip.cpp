/*
 * Builds the small role label. forRole gets the text from roleChipText and picks the ground
 * colour, and the private constructor styles the label with that ground, the theme's text colour
 * for chips and its row radius.
 */
#include "screens/chat/members/role_chip.h"

#include "screens/chat/members/member_rules.h"
#include "theme/app_theme.h"

namespace velmio {

RoleChip::RoleChip(const QString& text, const QColor& ground, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("memberRoleChip"));
    setAccessibleName(text);
    const AppTheme& theme = appTheme();
    setFont(theme.font(TextRole::Caption, QFont::DemiBold));
    setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: 1px 6px;")
            .arg(ground.name(), theme.onUnread.name())
            .arg(theme.rowRadius));
}

RoleChip* RoleChip::forRole(const QString& role, QWidget* parent) {
    const auto text = roleChipText(role);
    // No text means no chip, so the caller adds nothing.
    if (!text)
        return nullptr;
    const AppTheme& theme = appTheme();
    // Owners get the accent ground; admins get the primary one.
    return new RoleChip(*text, role == QLatin1String("owner") ? theme.accent : theme.primary,
                        parent);
}

} // namespace velmio
