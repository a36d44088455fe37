/*
 * Handles room and message actions for tenant members: marking a room read, listing read positions
 * and pinned messages, and toggling a reaction or a pin. Room routes resolve access through
 * access::room, and message routes through access::message, which also gives the message's room
 * for notifications. Each change is written to the stores first and then announced through the
 * notifier or MessagePoster. Each reply carries the state after the change.
 */
#include "api/message_action_routes.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "api/message_poster.h"
#include "api/message_views.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

void MessageActionRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/{roomId:int}/read"),
                 [this](R& r, const C& c) { return markRead(r, c); });
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms/{roomId:int}/receipts"),
                 [this](R& r, const C& c) { return receipts(r, c); });
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms/{roomId:int}/pinned"),
                 [this](R& r, const C& c) { return pinned(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/messages/{messageId:int}/reactions"),
                 [this](R& r, const C& c) { return react(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/messages/{messageId:int}/pin"),
                 [this](R& r, const C& c) { return pin(r, c); });
}

HttpReply MessageActionRoutes::markRead(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    // Accepts values from 0 up to 2147483647 × 1024 = 2199023254528, and anything outside that
    // range is a 422 rather than being clamped.
    const qint64 asked =
        fields::requiredInt(request.jsonBody(), QStringLiteral("last_read_message_id"), 0,
                            std::numeric_limits<qint32>::max() * 1024LL);
    // Marks arrive in any order: the position only moves forward, and never past the end.
    const qint64 target = std::min(asked, context_.stores.rooms.lastMessageId(access.room.id));
    qint64 position = access.membership.lastReadMessageId;
    if (target > position) {
        // The unread count is taken before and after the move, and announceUnread is sent only
        // when the two differ.
        const qint64 before = context_.stores.rooms.unreadCount(access.room.id, caller.user.id);
        context_.stores.rooms.setLastRead(access.room.id, caller.user.id, target);
        position = target;
        if (context_.stores.rooms.unreadCount(access.room.id, caller.user.id) != before)
            MessagePoster(context_).announceUnread(access.room, {caller.user.id});
    }
    // The reply reports the stored position even when the request asked for less, and it
    // recomputes the count so that the reply matches the store.
    return HttpReply::json({{QStringLiteral("last_read_message_id"), position},
                            {QStringLiteral("unread_count"),
                             context_.stores.rooms.unreadCount(access.room.id, caller.user.id)}});
}

HttpReply MessageActionRoutes::receipts(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    QJsonArray list;
    // Every current member of the room is listed, including the caller.
    for (const RoomMemberRecord& m : context_.stores.rooms.members(access.room.id)) {
        list.append(QJsonObject{{QStringLiteral("user_id"), m.userId},
                                {QStringLiteral("name"), m.name},
                                {QStringLiteral("last_read_message_id"), m.lastReadMessageId}});
    }
    return HttpReply::json({{QStringLiteral("receipts"), list}});
}

HttpReply MessageActionRoutes::pinned(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    return HttpReply::json(
        {{QStringLiteral("messages"),
          MessageViews(context_).messages(context_.stores.messages.pinned(access.room.id))}});
}

HttpReply MessageActionRoutes::react(HttpRequest& request, const TenantCaller& caller) {
    const MessageAccess access =
        access::message(context_, caller, request.id(QStringLiteral("messageId")));
    const QString emoji = fields::requiredText(request.jsonBody(), QStringLiteral("emoji"), 64);
    context_.stores.reactions.toggle(access.message.id, caller.user.id, emoji,
                                     context_.clock.nowText());
    // The full reaction list is rebuilt after the toggle, and the same array is both broadcast and
    // returned.
    const QJsonArray reactions = MessageViews(context_).reactions(access.message.id);
    context_.notifier.reactionToggled(access.room.id, access.message.id, reactions);
    return HttpReply::json({{QStringLiteral("message_id"), access.message.id},
                            {QStringLiteral("reactions"), reactions}});
}

HttpReply MessageActionRoutes::pin(HttpRequest& request, const TenantCaller& caller) {
    const MessageAccess access =
        access::message(context_, caller, request.id(QStringLiteral("messageId")));
    // An empty pinnedAt means the message is not pinned, so the same request pins or unpins.
    // Unpinning stores an empty time and user id 0, and the reply then gives null for both.
    const bool pinning = access.message.pinnedAt.isEmpty();
    const QString at = pinning ? context_.clock.nowText() : QString();
    const qint64 by = pinning ? caller.user.id : 0;
    context_.stores.messages.setPin(access.message.id, at, by);
    context_.notifier.pinToggled(access.room.id, access.message.id, at, by);
    return HttpReply::json(
        {{QStringLiteral("message_id"), access.message.id},
         {QStringLiteral("pinned_at"), pinning ? QJsonValue(at) : QJsonValue()},
         {QStringLiteral("pinned_by"), pinning ? QJsonValue(by) : QJsonValue()}});
}

} // namespace velmio::devserver
