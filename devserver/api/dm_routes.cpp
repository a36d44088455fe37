/*
 * Lists a member's DMs in a tenant and finds or creates the one-to-one DM with another member of
 * the same tenant. start looks the room up by directKey and retires it when either person has
 * left. Otherwise it creates a direct room with both people as members. A new room gets 201 and an
 * existing one gets 200. Starting a DM with oneself makes a self DM with a single member.
 */
#include "api/dm_routes.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "api/room_views.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

// Ordering the ids makes the key the same from either side: directKey(7, 3) and directKey(3, 7)
// are both "3:7".
QString directKey(qint64 a, qint64 b) {
    return QStringLiteral("%1:%2").arg(std::min(a, b)).arg(std::max(a, b));
}

void DmRoutes::install(RouteTable& table) {
    table.tenant(QStringLiteral("GET"), QStringLiteral("/dm"),
                 [this](HttpRequest&, const TenantCaller& c) { return list(c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/dm/start"),
                 [this](HttpRequest& r, const TenantCaller& c) { return start(r, c); });
}

HttpReply DmRoutes::list(const TenantCaller& caller) {
    const RoomViews views(context_);
    QJsonArray rooms;
    // Each id from dmIdsFor is dereferenced directly, so the store must return only rooms that
    // exist.
    for (const qint64 id : context_.stores.rooms.dmIdsFor(caller.tenant.id, caller.user.id))
        rooms.append(views.room(*context_.stores.rooms.byId(id), caller.user.id));
    return HttpReply::json({{QStringLiteral("rooms"), rooms}});
}

HttpReply DmRoutes::start(HttpRequest& request, const TenantCaller& caller) {
    const qint64 partner = fields::requiredId(request.jsonBody(), QStringLiteral("user_id"));
    // Only tenant membership is checked here. The partner may be the caller, which leads to a self
    // DM.
    if (!context_.stores.tenants.roleOf(caller.tenant.id, partner))
        throw HttpError::unprocessable(
            QStringLiteral("user_id のユーザーはこのテナントにいません。"));
    const QString key = directKey(caller.user.id, partner);
    // From here on, 0 stands for "no usable room".
    qint64 roomId = context_.stores.rooms.findDm(caller.tenant.id, key).value_or(0);
    // One of the two has left it: it stays with whoever is still in, and the two get a new
    // DM, so nothing said while one was out reaches them.
    if (roomId != 0 && (!context_.stores.rooms.membership(roomId, caller.user.id) ||
                        !context_.stores.rooms.membership(roomId, partner))) {
        context_.stores.rooms.retireDm(roomId);
        roomId = 0;
    }
    int status = 200;
    if (roomId == 0) {
        RoomRecord room;
        room.tenantId = caller.tenant.id;
        room.type = QStringLiteral("direct");
        // A self DM gets only the caller as a member, so the second addMember is skipped.
        room.isSelfDm = partner == caller.user.id;
        room.createdBy = caller.user.id;
        room.createdAt = context_.clock.nowText();
        roomId = context_.stores.rooms.create(room, key);
        context_.stores.rooms.addMember(roomId, caller.user.id, QStringLiteral("member"),
                                        room.createdAt);
        if (!room.isSelfDm)
            context_.stores.rooms.addMember(roomId, partner, QStringLiteral("member"),
                                            room.createdAt);
        status = 201;
    }
    const RoomRecord room = *context_.stores.rooms.byId(roomId);
    return HttpReply::json(
        {{QStringLiteral("room"), RoomViews(context_).room(room, caller.user.id)}}, status);
}

} // namespace velmio::devserver
