#pragma once

#include <QJsonObject>
#include <QList>

namespace velmio::devserver {

struct ApiContext;
struct MessageRecord;
struct RoomRecord;

// Puts a new message into a room and tells everyone: "message.sent" on the room, and the
// new tenant unread count to each other member. Shared by posts, polls and webhooks.
class MessagePoster {
public:
    explicit MessagePoster(ApiContext& context)
        : context_(context) {}

    // Inserts the message (its id and times are filled in) and returns its JSON, before the
    // caller adds attachments or a poll; call announce() once the message is complete.
    qint64 insert(MessageRecord& message);
    QJsonObject announce(const RoomRecord& room, qint64 messageId);
    // Sends each listed user's tenant unread count.
    void announceUnread(const RoomRecord& room, const QList<qint64>& userIds);

private:
    ApiContext& context_;
};

} // namespace velmio::devserver
