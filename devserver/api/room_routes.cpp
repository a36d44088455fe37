/*
 * Serves group-room routes: listing, detail, creation, update, deletion, reordering and per-member
 * settings. Handlers resolve access through access::room, which supplies the room and the caller's
 * membership. mayManage() gates updates, isOwner() gates deletion, and only rooms of type "group"
 * can be changed or deleted. Favorite, notify level and sort order write only to the caller's own
 * membership.
 */
#include "api/room_routes.h"

#include "api/api_context.h"
#include "api/attachment_files.h"
#include "api/json_fields.h"
#include "api/room_views.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

namespace {

constexpr int maxNameLength = 100;
constexpr int maxDescriptionLength = 1000;

// Shared base path; the favorite and notify-level routes append to it.
const QString roomPath = QStringLiteral("/rooms/{roomId:int}");

} // namespace

void RoomRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms"),
                 [this](R&, const C& c) { return list(c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms"),
                 [this](R& r, const C& c) { return create(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/reorder"),
                 [this](R& r, const C& c) { return reorder(r, c); });
    table.tenant(QStringLiteral("GET"), roomPath,
                 [this](R& r, const C& c) { return detail(r, c); });
    table.tenant(QStringLiteral("PATCH"), roomPath,
                 [this](R& r, const C& c) { return update(r, c); });
    table.tenant(QStringLiteral("DELETE"), roomPath,
                 [this](R& r, const C& c) { return remove(r, c); });
    table.tenant(QStringLiteral("PATCH"), roomPath + QStringLiteral("/favorite"),
                 [this](R& r, const C& c) { return favorite(r, c); });
    table.tenant(QStringLiteral("PATCH"), roomPath + QStringLiteral("/notify-level"),
                 [this](R& r, const C& c) { return notifyLevel(r, c); });
}

HttpReply RoomRoutes::list(const TenantCaller& caller) {
    const RoomViews views(context_);
    QJsonArray rooms;
    // groupIdsFor lists the caller's group rooms in this tenant; each id is dereferenced, so it
    // must still resolve to a room.
    for (const qint64 id : context_.stores.rooms.groupIdsFor(caller.tenant.id, caller.user.id))
        rooms.append(views.room(*context_.stores.rooms.byId(id), caller.user.id));
    return HttpReply::json({{QStringLiteral("rooms"), rooms}});
}

HttpReply RoomRoutes::detail(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const RoomViews views(context_);
    // Detail adds the member list that list() leaves out, plus the caller's own membership.
    QJsonObject room = views.room(access.room, caller.user.id);
    room.insert(QStringLiteral("members"), views.members(access.room.id));
    return HttpReply::json(
        {{QStringLiteral("room"), room},
         {QStringLiteral("current_membership"), views.membership(access.room.id, caller.user.id)}});
}

HttpReply RoomRoutes::create(HttpRequest& request, const TenantCaller& caller) {
    const QJsonObject body = request.jsonBody();
    RoomRecord room;
    // The room is tied to the caller's tenant and is always a group.
    room.tenantId = caller.tenant.id;
    room.type = QStringLiteral("group");
    room.name = fields::requiredText(body, QStringLiteral("name"), maxNameLength);
    room.description =
        fields::optionalText(body, QStringLiteral("description"), maxDescriptionLength)
            .value_or(QString());
    room.createdBy = caller.user.id;
    room.createdAt = context_.clock.nowText();
    // At most 500 ids are read, and each must have a role in the tenant. All are checked before
    // anything is stored, so a single outsider rejects the whole request.
    const QList<qint64> members = fields::idList(body, QStringLiteral("member_user_ids"), 500);
    for (const qint64 id : members) {
        if (!context_.stores.tenants.roleOf(caller.tenant.id, id))
            throw HttpError::unprocessable(
                QStringLiteral("member_user_ids にテナント外のユーザーが含まれています。"));
    }
    // room.id is filled in so that the reply built from this record carries it.
    room.id = context_.stores.rooms.create(room, {});
    // The creator is always owner; an entry in member_user_ids equal to the caller is skipped
    // below so it is not added a second time as member.
    context_.stores.rooms.addMember(room.id, caller.user.id, QStringLiteral("owner"),
                                    room.createdAt);
    for (const qint64 id : members) {
        if (id != caller.user.id)
            context_.stores.rooms.addMember(room.id, id, QStringLiteral("member"), room.createdAt);
    }
    return HttpReply::json(
        {{QStringLiteral("room"), RoomViews(context_).room(room, caller.user.id)}}, 201);
}

HttpReply RoomRoutes::update(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    if (access.room.type != QLatin1String("group"))
        throw HttpError::unprocessable(QStringLiteral("グループ以外のルームは変更できません。"));
    if (!access.mayManage())
        throw HttpError::forbidden(QStringLiteral("オーナーまたは管理者のみ変更できます。"));
    const QJsonObject body = request.jsonBody();
    const QString name = fields::requiredText(body, QStringLiteral("name"), maxNameLength);
    // A missing description clears it to empty, since update writes both fields.
    const QString description =
        fields::optionalText(body, QStringLiteral("description"), maxDescriptionLength)
            .value_or(QString());
    context_.stores.rooms.update(access.room.id, name, description);
    // The reply is built from a patched copy instead of being reread from the store.
    RoomRecord updated = access.room;
    updated.name = name;
    updated.description = description;
    return HttpReply::json(
        {{QStringLiteral("room"), RoomViews(context_).room(updated, caller.user.id)}});
}

HttpReply RoomRoutes::remove(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    if (access.room.type != QLatin1String("group"))
        throw HttpError::unprocessable(QStringLiteral("グループ以外のルームは削除できません。"));
    // Managers may rename a room, but only the owner may delete it.
    if (!access.isOwner())
        throw HttpError::forbidden(QStringLiteral("オーナーのみ削除できます。"));
    // The attachment list is read before the room is removed, and its files are deleted only after
    // the store removal.
    const QList<AttachmentRecord> files = context_.stores.attachments.ofRoom(access.room.id);
    // Room ids can be given out again; nobody keeps listening on this one's channel.
    for (const RoomMemberRecord& member : context_.stores.rooms.members(access.room.id))
        context_.notifier.memberRemoved(access.room.id, member.userId);
    context_.stores.rooms.remove(access.room.id);
    AttachmentFiles(context_).remove(files);
    return HttpReply::empty();
}

HttpReply RoomRoutes::favorite(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    // Toggles the favorite: an unfavorited room gets the current time, and a favorited one gets an
    // empty string, which the reply returns as null.
    const QString at =
        access.membership.favoritedAt.isEmpty() ? context_.clock.nowText() : QString();
    context_.stores.rooms.setFavoritedAt(access.room.id, caller.user.id, at);
    return HttpReply::json(
        {{QStringLiteral("favorited_at"), at.isEmpty() ? QJsonValue() : QJsonValue(at)}});
}

HttpReply RoomRoutes::notifyLevel(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const QString level =
        fields::requiredText(request.jsonBody(), QStringLiteral("notify_level"), 16);
    // Anything outside the three values is rejected before the store is touched.
    static const QStringList levels = {QStringLiteral("all"), QStringLiteral("mention"),
                                       QStringLiteral("none")};
    if (!levels.contains(level))
        throw HttpError::unprocessable(
            QStringLiteral("notify_level は all, mention, none のいずれかです。"));
    context_.stores.rooms.setNotifyLevel(access.room.id, caller.user.id, level);
    return HttpReply::json({{QStringLiteral("notify_level"), level}});
}

HttpReply RoomRoutes::reorder(HttpRequest& request, const TenantCaller& caller) {
    const QList<qint64> ids =
        fields::idList(request.jsonBody(), QStringLiteral("ordered_ids"), 1000);
    if (ids.isEmpty())
        throw HttpError::unprocessable(QStringLiteral("ordered_ids は必須です。"));
    // Every id is checked for access before the first write, so one bad id leaves all sort orders
    // unchanged.
    for (const qint64 id : ids)
        access::room(context_, caller, id);
    // Only the rooms sent are renumbered; the order of the others stays as it was.
    for (qsizetype i = 0; i < ids.size(); ++i)
        context_.stores.rooms.setSortOrder(ids.at(i), caller.user.id, i);
    return HttpReply::empty();
}

} // namespace velmio::devserver
