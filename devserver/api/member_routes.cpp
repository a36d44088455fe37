/*
 * Lets group owners and admins add members, and lets members be removed or leave. Both routes
 * start from access::room, which resolves the room for the caller. add accepts only groups and
 * only the member or admin role; only owners may add admins, and the new user must belong to the
 * tenant. remove lets any member leave and lets managers remove others, except owners, with admins
 * removable only by owners. It hands ownership on when an owner leaves, then deletes the
 * membership and notifies.
 */
#include "api/member_routes.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

void MemberRoutes::install(RouteTable& table) {
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/{roomId:int}/members"),
                 [this](HttpRequest& r, const TenantCaller& c) { return add(r, c); });
    table.tenant(QStringLiteral("DELETE"),
                 QStringLiteral("/rooms/{roomId:int}/members/{userId:int}"),
                 [this](HttpRequest& r, const TenantCaller& c) { return remove(r, c); });
}

HttpReply MemberRoutes::add(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    if (access.room.type != QLatin1String("group"))
        throw HttpError::unprocessable(QStringLiteral("グループにのみメンバーを追加できます。"));
    if (!access.mayManage())
        throw HttpError::forbidden(
            QStringLiteral("オーナーまたは管理者のみメンバーを追加できます。"));
    const QJsonObject body = request.jsonBody();
    const qint64 userId = fields::requiredId(body, QStringLiteral("user_id"));
    const QString role =
        fields::optionalText(body, QStringLiteral("role"), 16).value_or(QStringLiteral("member"));
    if (role != QLatin1String("member") && role != QLatin1String("admin"))
        throw HttpError::unprocessable(QStringLiteral("role は member か admin です。"));
    if (role == QLatin1String("admin") && !access.isOwner())
        throw HttpError::forbidden(QStringLiteral("管理者はオーナーのみ追加できます。"));
    if (!context_.stores.tenants.roleOf(caller.tenant.id, userId))
        throw HttpError::unprocessable(
            QStringLiteral("user_id のユーザーはこのテナントにいません。"));
    // An existing member is refused rather than having their role changed.
    if (context_.stores.rooms.membership(access.room.id, userId))
        throw HttpError::unprocessable(QStringLiteral("すでにメンバーです。"));
    context_.stores.rooms.addMember(access.room.id, userId, role, context_.clock.nowText());
    return HttpReply::json({{QStringLiteral("message"), QStringLiteral("追加しました。")}}, 201);
}

HttpReply MemberRoutes::remove(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const qint64 userId = request.id(QStringLiteral("userId"));
    const auto target = context_.stores.rooms.membership(access.room.id, userId);
    if (!target)
        throw HttpError::notFound(QStringLiteral("メンバーが見つかりません。"));
    // Leaving skips every permission check, so any member may remove themselves whatever the room
    // type.
    const bool leaving = userId == caller.user.id;
    if (!leaving) {
        if (!access.mayManage())
            throw HttpError::forbidden(QStringLiteral("オーナーまたは管理者のみ削除できます。"));
        if (target->role == QLatin1String("owner") ||
            (target->role == QLatin1String("admin") && !access.isOwner()))
            throw HttpError::forbidden(QStringLiteral("このメンバーは削除できません。"));
    }
    // Ownership is handed on before the removal, and handOwnershipOn throws when the leaver is the
    // last member, so the membership is then left untouched.
    if (leaving && target->role == QLatin1String("owner"))
        handOwnershipOn(access.room.id, userId);
    context_.stores.rooms.removeMember(access.room.id, userId);
    context_.notifier.memberRemoved(access.room.id, userId);
    return HttpReply::empty();
}

// A group always keeps an owner: when its last one leaves, the longest-standing admin (or
// else member) takes over; the very last member cannot leave, only delete the group.
void MemberRoutes::handOwnershipOn(qint64 roomId, qint64 leavingUserId) {
    std::optional<RoomMemberRecord> successor;
    // Members are taken in the order the store returns them, and the first one who is not the
    // leaver becomes the successor, so that order decides who takes over.
    for (const RoomMemberRecord& member : context_.stores.rooms.members(roomId)) {
        if (member.userId == leavingUserId)
            continue;
        // Another owner remains, so no role changes.
        if (member.role == QLatin1String("owner"))
            return;
        if (!successor)
            successor = member;
    }
    if (!successor)
        throw HttpError::unprocessable(
            QStringLiteral("最後のメンバーは退出できません。グループを削除してください。"));
    context_.stores.rooms.setRole(roomId, successor->userId, QStringLiteral("owner"));
}

} // namespace velmio::devserver
