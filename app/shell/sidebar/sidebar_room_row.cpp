/*
 * One sidebar room row, built once from a Room snapshot, its selection and the partner's presence;
 * nothing in it changes afterwards. The constructor lays out the leading mark, the name, the
 * optional mute and favourite icons and the unread pill. It also stores the room's JSON, so shows
 * can tell whether a fresh spec would look identical and the row can be kept. A click emits opened
 * with the stored id. paintRow fills a rounded background when the row is selected or lifted.
 */
#include "shell/sidebar/sidebar_room_row.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icon_view.h"
#include "widgets/unread_badge.h"
#include "widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QPainter>

namespace velmio {

SidebarRoomRow::SidebarRoomRow(const Room& room, bool selected, Presence presence, QWidget* parent)
    : PressableRow(parent)
    , m_roomId(room.id)
    , m_selected(selected)
    , m_shown(room.toJson())
    , m_presence(presence) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("roomRow-%1").arg(room.id));
    setAccessibleName(spokenName(room, presence));
    setAccessibleDescription(selected ? QStringLiteral("表示中") : QString());
    setFixedHeight(theme.rowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 2, 10, 2);
    layout->setSpacing(8);
    layout->addWidget(leadingMark(room, presence));

    // Example: with unreadCount 3 and not selected, the name is Bold with tone strong; the same
    // room muted stays Bold but gets tone dim.
    const bool emphasis = selected || room.unreadCount > 0;
    auto* name = new ElidedLabel(room.displayName(), this);
    name->setObjectName(QStringLiteral("roomName"));
    name->setFont(theme.font(TextRole::Body, emphasis ? QFont::Bold : QFont::Medium));
    // A muted room stays dim even when it has news.
    name->setProperty("tone", room.isMuted() ? QStringLiteral("dim")
                              : emphasis     ? QStringLiteral("strong")
                                             : QString());
    layout->addWidget(name, 1);
    if (room.isMuted()) {
        auto* bell = new IconView(VectorIcon::BellOff, theme.sidebar.dimText, 14, this);
        bell->setObjectName(QStringLiteral("mutedMark"));
        layout->addWidget(bell);
    }
    if (room.favoritedAt) {
        auto* star = new IconView(VectorIcon::Star, theme.accent, 14, this);
        star->setObjectName(QStringLiteral("favouriteMark"));
        layout->addWidget(star);
    }
    // The pill is left out entirely rather than hidden, and showsUnreadPill relies on this by
    // searching the children.
    if (pillVisible(room, selected))
        layout->addWidget(new UnreadBadge(room.unreadCount, this));
    // The lambda reads m_roomId because room is only a reference that lasts as long as the
    // constructor does.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_roomId); });
}

bool SidebarRoomRow::shows(const Room& room, bool selected, Presence presence) const {
    // Presence declares no equality operator, so its two flags are compared one by one.
    return selected == m_selected && presence.online == m_presence.online &&
           presence.away == m_presence.away && room.toJson() == m_shown;
}

QWidget* SidebarRoomRow::leadingMark(const Room& room, Presence presence) {
    const AppTheme& theme = appTheme();
    if (!room.isDmFamily()) {
        auto* hash = new QLabel(QStringLiteral("#"), this);
        hash->setFixedWidth(18);
        hash->setAlignment(Qt::AlignCenter);
        hash->setFont(theme.font(TextRole::Body, QFont::Bold));
        hash->setProperty("tone", QStringLiteral("secondary"));
        return hash;
    }
    // A group DM gets the avatar without a photo or presence. Only a one-to-one DM with a partner
    // uses the partner's avatar URL.
    const bool oneToOne = !room.isGroupDm();
    UserAvatar::Options options;
    options.name = room.displayName();
    options.avatarUrl =
        oneToOne && room.partner ? room.partner->avatarUrl.value_or(QString()) : QString();
    options.size = 18;
    options.online = oneToOne && presence.online;
    // Away is shown only together with online, so an away flag without online gives a plain
    // avatar.
    options.away = oneToOne && presence.online && presence.away;
    options.ringColor = theme.sidebar.background;
    auto* avatar = new UserAvatar(options, this);
    avatar->setObjectName(QStringLiteral("dmAvatar"));
    return avatar;
}

bool SidebarRoomRow::pillVisible(const Room& room, bool selected) {
    return room.unreadCount > 0 && !selected && !room.isMuted();
}

QString SidebarRoomRow::spokenName(const Room& room, Presence presence) {
    QStringList parts{room.displayName()};
    // Example: a one-to-one DM that is online and away, with 2 unread and muted, gives the name,
    // 離席中, the badge's spoken count and 通知オフ, joined by 、.
    if (room.isDmFamily() && !room.isGroupDm() && presence.online)
        parts << (presence.away ? QStringLiteral("離席中") : QStringLiteral("オンライン"));
    if (room.unreadCount > 0)
        parts << UnreadBadge::spokenText(room.unreadCount);
    if (room.isMuted())
        parts << QStringLiteral("通知オフ");
    if (room.favoritedAt)
        parts << QStringLiteral("お気に入り");
    return parts.join(QStringLiteral("、"));
}

bool SidebarRoomRow::showsUnreadPill() const {
    return findChild<UnreadBadge*>() != nullptr;
}

void SidebarRoomRow::paintRow(QPainter& painter) {
    // lifted is read as a dynamic property that this class never sets itself. When the row is both
    // lifted and selected, the lifted colour wins.
    const bool lifted = property("lifted").toBool();
    if (!m_selected && !lifted)
        return;
    const AppTheme& theme = appTheme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(lifted ? theme.sidebar.lifted : theme.sidebar.selected);
    painter.drawRoundedRect(rect().adjusted(6, 1, -6, -1), theme.rowRadius, theme.rowRadius);
}

} // namespace velmio
