/*
 * Turns a Room into a JSON object with the server's field names, for the store to save. The id,
 * type, unread count and self-DM flag are always written; each optional text or time is written
 * only when set, times as ISO 8601 with milliseconds. The partner, when set, and each entry of
 * partners become small user objects of id, name and avatar URL.
 */
#include "services/store/room_record.h"

#include <QJsonArray>

namespace velmio {

namespace {

void insertText(QJsonObject& json, const QString& key, const std::optional<QString>& text) {
    if (text)
        json.insert(key, *text);
}

void insertTime(QJsonObject& json, const QString& key, const std::optional<QDateTime>& time) {
    if (time)
        json.insert(key, time->toString(Qt::ISODateWithMs));
}

QJsonObject userRecord(const RoomUser& user) {
    QJsonObject json{{QStringLiteral("id"), user.id}, {QStringLiteral("name"), user.name}};
    insertText(json, QStringLiteral("avatar_url"), user.avatarUrl);
    return json;
}

} // namespace

QJsonObject roomRecord(const Room& room) {
    QJsonObject json{{QStringLiteral("id"), room.id},
                     {QStringLiteral("type"), room.type},
                     {QStringLiteral("unread_count"), room.unreadCount},
                     {QStringLiteral("is_self_dm"), room.isSelfDm}};
    insertText(json, QStringLiteral("name"), room.name);
    insertText(json, QStringLiteral("description"), room.description);
    insertTime(json, QStringLiteral("last_message_at"), room.lastMessageAt);
    insertText(json, QStringLiteral("last_message_excerpt"), room.lastMessageExcerpt);
    if (room.partner)
        json.insert(QStringLiteral("partner"), userRecord(*room.partner));
    // partners is written even when empty, as an empty array, unlike partner, which is left out
    // when unset.
    QJsonArray partners;
    for (const RoomUser& user : room.partners)
        partners.append(userRecord(user));
    json.insert(QStringLiteral("partners"), partners);
    insertText(json, QStringLiteral("notify_level"), room.notifyLevel);
    insertTime(json, QStringLiteral("favorited_at"), room.favoritedAt);
    return json;
}

} // namespace velmio
