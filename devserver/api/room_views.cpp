/*
 * Builds the JSON objects the client reads for users, tenants, rooms and memberships, each read on
 * demand from context_.stores and shaped from the viewer's side where a user id is given. Empty
 * texts become JSON nulls through textOrNull, and most objects go through withoutNulls before they
 * are returned. room() ties the parts together: the room's own fields, the viewer's membership
 * settings, activity from the store and, for rooms that are not groups, userRef entries for the
 * other members.
 */
#include "api/room_views.h"

#include "api/api_context.h"
#include "api/asset_routes.h"
#include "api/json_compact.h"
#include "store/stores.h"

namespace velmio::devserver {

namespace {

// Empty text maps to a JSON null instead of an empty string.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// simplified() trims the ends and folds each run of whitespace, line breaks included, into one
// space. Over 80 characters the text is cut to 80 and an ellipsis is added, so a 100-character
// body yields 81 characters. An empty body stays empty and becomes null in room().
QString excerpt(const QString& body) {
    QString flat = body.simplified();
    return flat.size() > 80 ? flat.left(80) + QStringLiteral("…") : flat;
}

} // namespace

QJsonValue RoomViews::avatarUrl(const UserRecord& user) const {
    const QString path = AssetRoutes::avatarPath(user);
    // An empty path from AssetRoutes gives null; only a non-empty one goes through context_.url.
    return path.isEmpty() ? QJsonValue() : QJsonValue(context_.url(path));
}

QJsonValue RoomViews::avatarUrlOf(qint64 userId) const {
    const auto found = context_.stores.users.byId(userId);
    return found ? avatarUrl(*found) : QJsonValue();
}

QJsonObject RoomViews::user(const UserRecord& user) const {
    return withoutNulls({{QStringLiteral("id"), user.id},
                         {QStringLiteral("name"), user.name},
                         {QStringLiteral("email"), textOrNull(user.email)},
                         {QStringLiteral("avatar_url"), avatarUrl(user)},
                         {QStringLiteral("is_bot"), user.isBot},
                         {QStringLiteral("dnd_until"), textOrNull(user.dndUntil)}});
}

QJsonObject RoomViews::userRef(qint64 userId) const {
    // An unknown user id still yields an object with that id, an empty name, a null avatar and
    // is_bot false.
    const auto found = context_.stores.users.byId(userId);
    return withoutNulls({{QStringLiteral("id"), userId},
                         {QStringLiteral("name"), found ? found->name : QString()},
                         {QStringLiteral("avatar_url"), found ? avatarUrl(*found) : QJsonValue()},
                         {QStringLiteral("is_bot"), found && found->isBot}});
}

QJsonArray RoomViews::tenants(qint64 userId) const {
    QJsonArray result;
    for (const TenantMembership& m : context_.stores.tenants.tenantsOf(userId)) {
        // An empty logo path stays empty and so becomes null; only a non-empty one is turned into
        // an address by context_.url.
        const QString logo = AssetRoutes::logoPath(m.tenant);
        result.append(withoutNulls(QJsonObject{
            {QStringLiteral("code"), m.tenant.code},
            {QStringLiteral("name"), m.tenant.name},
            {QStringLiteral("role"), m.role},
            {QStringLiteral("logo_url"), textOrNull(logo.isEmpty() ? logo : context_.url(logo))},
            {QStringLiteral("unread_count"),
             context_.stores.rooms.tenantUnread(m.tenant.id, userId)}}));
    }
    return result;
}

QJsonObject RoomViews::room(const RoomRecord& room, qint64 userId) const {
    // If userId has no membership in the room, unread_count and last_read_message_id are 0, and
    // role, notify_level, favorited_at and sort_order are null.
    const auto own = context_.stores.rooms.membership(room.id, userId);
    const RoomActivity activity = context_.stores.rooms.activity(room.id);
    QJsonObject json{
        {QStringLiteral("id"), room.id},
        {QStringLiteral("type"), room.type},
        {QStringLiteral("name"), textOrNull(room.name)},
        {QStringLiteral("description"), textOrNull(room.description)},
        {QStringLiteral("is_self_dm"), room.isSelfDm},
        {QStringLiteral("last_message_at"), textOrNull(activity.lastMessageAt)},
        {QStringLiteral("last_message_excerpt"), textOrNull(excerpt(activity.lastMessageBody))},
        {QStringLiteral("unread_count"),
         own ? context_.stores.rooms.unreadCount(room.id, userId) : 0},
        {QStringLiteral("role"), own ? QJsonValue(own->role) : QJsonValue()},
        {QStringLiteral("notify_level"), own ? QJsonValue(own->notifyLevel) : QJsonValue()},
        {QStringLiteral("favorited_at"), own ? textOrNull(own->favoritedAt) : QJsonValue()},
        {QStringLiteral("last_read_message_id"), own ? own->lastReadMessageId : 0},
        {QStringLiteral("sort_order"),
         own && own->sortOrder ? QJsonValue(*own->sortOrder) : QJsonValue()},
    };
    // Only non-group rooms get partner data; partners holds every member other than the viewer, in
    // the order the store returns them.
    if (room.type != QLatin1String("group")) {
        QJsonArray partners;
        for (const RoomMemberRecord& m : context_.stores.rooms.members(room.id)) {
            if (m.userId != userId)
                partners.append(userRef(m.userId));
        }
        // A self DM's partner is the viewer. A direct room's partner is its first other member,
        // and a direct room with no other member gets none. group_dm rooms also get the whole
        // list; other types get neither field.
        if (room.isSelfDm)
            json.insert(QStringLiteral("partner"), userRef(userId));
        else if (room.type == QLatin1String("direct") && !partners.isEmpty())
            json.insert(QStringLiteral("partner"), partners.first());
        if (room.type == QLatin1String("group_dm"))
            json.insert(QStringLiteral("partners"), partners);
    }
    return withoutNulls(json);
}

QJsonArray RoomViews::members(qint64 roomId) const {
    QJsonArray result;
    // Each member's avatar costs a separate users lookup through avatarUrlOf.
    for (const RoomMemberRecord& m : context_.stores.rooms.members(roomId)) {
        result.append(
            withoutNulls(QJsonObject{{QStringLiteral("id"), m.userId},
                                     {QStringLiteral("name"), m.name},
                                     {QStringLiteral("email"), textOrNull(m.email)},
                                     {QStringLiteral("avatar_url"), avatarUrlOf(m.userId)},
                                     {QStringLiteral("role"), m.role}}));
    }
    return result;
}

QJsonObject RoomViews::membership(qint64 roomId, qint64 userId) const {
    const auto own = context_.stores.rooms.membership(roomId, userId);
    // A user who is not a member gets an empty object.
    if (!own)
        return {};
    return withoutNulls({{QStringLiteral("role"), own->role},
                         {QStringLiteral("notify_level"), own->notifyLevel},
                         {QStringLiteral("favorited_at"), textOrNull(own->favoritedAt)},
                         {QStringLiteral("last_read_message_id"), own->lastReadMessageId}});
}

} // namespace velmio::devserver
