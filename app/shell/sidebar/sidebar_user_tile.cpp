/*
 * The signed-in user's tile: an avatar spanning two rows, the name above the e-mail, and a logout
 * button whose click is forwarded as logoutRequested. setUser rewrites the avatar options and both
 * texts from an optional user, so calling it with no user returns the tile to its placeholder
 * state.
 */
#include "shell/sidebar/sidebar_user_tile.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/user_avatar.h"

#include <QGridLayout>

namespace velmio {

SidebarUserTile::SidebarUserTile(QWidget* parent)
    : QWidget(parent)
    , m_avatar(new UserAvatar({.name = QStringLiteral("?"), .size = 32}, this))
    , m_name(new ElidedLabel(QString(), this))
    , m_email(new ElidedLabel(QString(), this)) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("userTile"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 8, 8, 8);
    layout->setVerticalSpacing(0);
    m_name->setObjectName(QStringLiteral("userName"));
    m_name->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    m_name->setProperty("tone", QStringLiteral("strong"));
    m_email->setObjectName(QStringLiteral("userEmail"));
    m_email->setFont(theme.font(TextRole::Caption));
    m_email->setProperty("tone", QStringLiteral("secondary"));
    auto* logout =
        new IconButton(VectorIcon::Logout, theme.sidebar.text, QStringLiteral("ログアウト"), this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    connect(logout, &QToolButton::clicked, this, &SidebarUserTile::logoutRequested);
    layout->addWidget(m_avatar, 0, 0, 2, 1);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(m_email, 1, 1);
    layout->addWidget(logout, 0, 2, 2, 1);
    layout->setColumnStretch(1, 1);
    m_logout = logout;
}

void SidebarUserTile::setUser(const std::optional<AppUser>& user) {
    // Starting from the current options keeps the size and any other setting made at construction.
    UserAvatar::Options options = m_avatar->options();
    options.name = user ? user->name : QStringLiteral("?");
    options.avatarUrl = user ? user->avatarUrl.value_or(QString()) : QString();
    // The ring colour is read from the theme on every call, so it follows whatever theme is
    // current at that moment.
    options.ringColor = appTheme().sidebar.background;
    m_avatar->setOptions(options);
    static_cast<ElidedLabel*>(m_name)->setFullText(user ? user->name : QString());
    static_cast<ElidedLabel*>(m_email)->setFullText(user ? user->email : QString());
}

} // namespace velmio
