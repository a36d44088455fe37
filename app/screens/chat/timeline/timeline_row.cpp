#include "screens/chat/timeline/timeline_row.h"

namespace velmio {

QString TimelineRow::key() const {
    return (kind == Kind::UnreadDivider ? QStringLiteral("d") : QStringLiteral("m")) +
           QString::number(messageId);
}

TimelineRow TimelineRow::forMessage(ChatMessage message, MessagePermissions permissions,
                                    int readCount) {
    TimelineRow row;
    row.kind = message.isSystem() ? Kind::SystemLine : Kind::Message;
    row.messageId = message.id;
    row.permissions = permissions;
    row.readCount = readCount;
    row.message = std::make_shared<const ChatMessage>(std::move(message));
    return row;
}

TimelineRow TimelineRow::unreadDivider(qint64 firstUnreadMessageId) {
    TimelineRow row;
    row.kind = Kind::UnreadDivider;
    row.messageId = firstUnreadMessageId;
    return row;
}

} // namespace velmio
