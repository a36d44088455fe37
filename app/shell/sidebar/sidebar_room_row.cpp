#include "shell/sidebar/sidebar_room_row.h"

#include "widgets/elided_label.h"
#include "widgets/unread_badge.h"
#include "widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace velmio {

namespace {
const QColor sidebarBackground{0xFF1A1F21};
const QColor selectedBackground{0xFF2F383B};
} // namespace

SidebarRoomRow::SidebarRoomRow(const Room& room, bool selected, Presence presence, QWidget* parent)
    : QWidget(parent)
    , m_roomId(room.id)
    , m_selected(selected) {
    setObjectName(QStringLiteral("roomRow-%1").arg(room.id));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(32);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 2, 10, 2);
    layout->setSpacing(8);
    layout->addWidget(leadingMark(room, presence));

    const bool emphasis = selected || room.unreadCount > 0;
    QString colour = emphasis ? QStringLiteral("white") : QStringLiteral("#B8C2C5");
    if (room.isMuted())
        colour = QStringLiteral("#5C6E72");
    auto* name = new ElidedLabel(room.displayName(), this);
    name->setObjectName(QStringLiteral("roomName"));
    name->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                            .arg(colour, emphasis ? QStringLiteral("700") : QStringLiteral("500")));
    layout->addWidget(name, 1);
    if (room.isMuted()) {
        auto* bell = new QLabel(QStringLiteral("🔕"), this);
        bell->setObjectName(QStringLiteral("mutedMark"));
        layout->addWidget(bell);
    }
    if (room.favoritedAt) {
        auto* star = new QLabel(QStringLiteral("★"), this);
        star->setObjectName(QStringLiteral("favouriteMark"));
        star->setStyleSheet(QStringLiteral("color: #C59B49;"));
        layout->addWidget(star);
    }
    if (pillVisible(room, selected))
        layout->addWidget(new UnreadBadge(room.unreadCount, this));
}

QWidget* SidebarRoomRow::leadingMark(const Room& room, Presence presence) {
    if (!room.isDmFamily()) {
        auto* hash = new QLabel(QStringLiteral("#"), this);
        hash->setFixedWidth(18);
        hash->setAlignment(Qt::AlignCenter);
        hash->setStyleSheet(QStringLiteral("color: #8A9A9E; font-weight: 700;"));
        return hash;
    }
    const bool oneToOne = !room.isGroupDm();
    UserAvatar::Options options;
    options.name = room.displayName();
    options.avatarUrl =
        oneToOne && room.partner ? room.partner->avatarUrl.value_or(QString()) : QString();
    options.size = 18;
    options.online = oneToOne && presence.online;
    options.away = oneToOne && presence.online && presence.away;
    options.ringColor = sidebarBackground;
    auto* avatar = new UserAvatar(options, this);
    avatar->setObjectName(QStringLiteral("dmAvatar"));
    return avatar;
}

bool SidebarRoomRow::pillVisible(const Room& room, bool selected) {
    return room.unreadCount > 0 && !selected && !room.isMuted();
}

bool SidebarRoomRow::showsUnreadPill() const {
    return findChild<UnreadBadge*>() != nullptr;
}

void SidebarRoomRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_roomId);
    QWidget::mouseReleaseEvent(event);
}

void SidebarRoomRow::paintEvent(QPaintEvent*) {
    if (!m_selected && !property("lifted").toBool())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(property("lifted").toBool() ? QColor(0xFF2A3142) : selectedBackground);
    painter.drawRoundedRect(rect().adjusted(6, 1, -6, -1), 6, 6);
}

} // namespace velmio
