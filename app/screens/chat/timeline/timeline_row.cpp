/*
 * Builds timeline rows from server messages, outbox items or the unread marker, and derives each
 * row's key and its status line text.
 */
#include "screens/chat/timeline/timeline_row.h"

namespace velmio {

// The prefixes keep the id spaces apart: outbox item 5 gives "o5", the divider above message 5
// gives "d5" and message 5 itself "m5", so a divider and its message never share a key.
QString TimelineRow::key() const {
    if (outgoing)
        return QStringLiteral("o") + QString::number(outgoing->localId);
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

TimelineRow TimelineRow::forOutgoing(ChatMessage message, Outgoing outgoing) {
    // An outbox row always counts as the user's own and keeps a read count of 0.
    TimelineRow row = forMessage(std::move(message), MessagePermissions{.mine = true});
    row.messageId = -outgoing.localId; // never a server's id
    row.outgoing = std::move(outgoing);
    return row;
}

QString TimelineRow::statusLine() const {
    // An outbox row's state comes before any read count: a refused one shows the server's reason,
    // any other one reads as waiting.
    if (outgoing) {
        return outgoing->error ? QStringLiteral("送信できませんでした: ") + *outgoing->error
                               : QStringLiteral("送信待ち");
    }
    // Only own messages that at least one other member has read show a count; readCount 3 gives
    // "既読 3".
    if (permissions.mine && readCount > 0)
        return QStringLiteral("既読 ") + QString::number(readCount);
    return QString();
}

} // namespace velmio
