#include "shell/sidebar/sidebar_user_tile.h"

#include "widgets/elided_label.h"
#include "widgets/user_avatar.h"

#include <QGridLayout>
#include <QToolButton>

namespace velmio {

SidebarUserTile::SidebarUserTile(QWidget* parent)
    : QWidget(parent)
    , m_avatar(new UserAvatar({.name = QStringLiteral("?"), .size = 32}, this))
    , m_name(new ElidedLabel(QString(), this))
    , m_email(new ElidedLabel(QString(), this)) {
    setObjectName(QStringLiteral("userTile"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 8, 8, 8);
    m_name->setObjectName(QStringLiteral("userName"));
    m_name->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    m_email->setStyleSheet(QStringLiteral("color: #8A9A9E; font-size: 11px;"));
    auto* logout = new QToolButton(this);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setText(QStringLiteral("⎋"));
    logout->setToolTip(QStringLiteral("ログアウト"));
    logout->setAutoRaise(true);
    logout->setStyleSheet(QStringLiteral("color: #B8C2C5;"));
    connect(logout, &QToolButton::clicked, this, &SidebarUserTile::logoutRequested);
    layout->addWidget(m_avatar, 0, 0, 2, 1);
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(m_email, 1, 1);
    layout->addWidget(logout, 0, 2, 2, 1);
    layout->setColumnStretch(1, 1);
}

void SidebarUserTile::setUser(const std::optional<AppUser>& user) {
    UserAvatar::Options options = m_avatar->options();
    options.name = user ? user->name : QStringLiteral("?");
    options.avatarUrl = user ? user->avatarUrl.value_or(QString()) : QString();
    options.ringColor = QColor(0xFF1A1F21);
    m_avatar->setOptions(options);
    static_cast<ElidedLabel*>(m_name)->setFullText(user ? user->name : QString());
    static_cast<ElidedLabel*>(m_email)->setFullText(user ? user->email : QString());
}

} // namespace velmio
