#pragma once

#include "models/chat_message.h"
#include "screens/chat/timeline/message_rules.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmio {

// One row of the timeline as an immutable value: a message (or a system line), or the
// new-messages divider that stands above the first unread message.
struct TimelineRow {
    enum class Kind { Message, SystemLine, UnreadDivider };

    Kind kind = Kind::Message;
    std::shared_ptr<const ChatMessage> message; // none for the divider
    qint64 messageId = 0;                       // the divider's is the message below it
    MessagePermissions permissions;
    int readCount = 0; // own messages: how many others have read it
    bool highlighted = false;
    // A message of the outbox, not at the server yet: its local number, and why the server
    // refused it (none while it waits to be sent).
    struct Outgoing {
        qint64 localId = 0;
        std::optional<QString> error;
    };
    std::optional<Outgoing> outgoing;

    // A key that stays with the row however the list around it changes.
    QString key() const;

    static TimelineRow forMessage(ChatMessage message, MessagePermissions permissions = {},
                                  int readCount = 0);
    static TimelineRow unreadDivider(qint64 firstUnreadMessageId);
    // `message` is drawn as the user's own; it takes no action but retry and discard.
    static TimelineRow forOutgoing(ChatMessage message, Outgoing outgoing);

    // The line under an own message: its read count, or its delivery state; empty for none.
    QString statusLine() const;
    bool statusIsError() const { return outgoing && outgoing->error; }
};

} // namespace velmio
