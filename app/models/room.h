#pragma once

#include "models/room_user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmio {

// A conversation of a tenant as lists show it: a group room, a DM or a group DM.
struct Room {
    qint64 id = 0;
    QString type; // "group", "direct" or "group_dm"
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QDateTime> lastMessageAt;
    std::optional<QString> lastMessageExcerpt;
    qint64 unreadCount = 0;
    std::optional<RoomUser> partner;
    QList<RoomUser> partners;
    std::optional<QString> notifyLevel; // "all", "mention" or "none"
    std::optional<QDateTime> favoritedAt;
    bool isSelfDm = false;

    bool isDirect() const;
    bool isGroupDm() const;
    bool isDmFamily() const;
    bool isMuted() const;
    bool isFavorite() const { return favoritedAt.has_value(); }
    QString displayName() const;

    static Room fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
