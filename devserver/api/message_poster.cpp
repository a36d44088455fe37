/*
 * Stores a message and broadcasts it. insert() stamps createdAt and updatedAt from one clock read
 * and writes the new id back into the record. announce() rereads the stored message, so
 * attachments or a poll added after insert appear in its JSON. It then sends that JSON to the room
 * and pushes tenant unread counts to every member except the author.
 */
#include "api/message_poster.h"

#include "api/api_context.h"
#include "api/message_views.h"
#include "events/change_notifier.h"
#include "store/stores.h"

namespace velmio::devserver {

qint64 MessagePoster::insert(MessageRecord& message) {
    message.createdAt = context_.clock.nowText();
    message.updatedAt = message.createdAt;
    message.id = context_.stores.messages.insert(message);
    return message.id;
}

QJsonObject MessagePoster::announce(const RoomRecord& room, qint64 messageId) {
    const MessageRecord message = *context_.stores.messages.byId(messageId);
    const QJsonObject json = MessageViews(context_).message(message);
    context_.notifier.messageSent(room.id, json);
    QList<qint64> others;
    for (const RoomMemberRecord& member : context_.stores.rooms.members(room.id)) {
        if (member.userId != message.userId)
            others.append(member.userId);
    }
    announceUnread(room, others);
    return json;
}

void MessagePoster::announceUnread(const RoomRecord& room, const QList<qint64>& userIds) {
    const auto tenant = context_.stores.tenants.byId(room.tenantId);
    // Without the tenant there is no code to send with the count, so no unread events go out.
    if (!tenant)
        return;
    for (const qint64 userId : userIds) {
        context_.notifier.tenantUnreadChanged(
            userId, tenant->code, room.id, context_.stores.rooms.tenantUnread(tenant->id, userId));
    }
}

} // namespace velmio::devserver
