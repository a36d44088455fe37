#pragma once

#include "models/chat_message.h"
#include "screens/chat/timeline/message_rules.h"

#include <QString>

#include <memory>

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

    // A key that stays with the row however the list around it changes.
    QString key() const;

    static TimelineRow forMessage(ChatMessage message, MessagePermissions permissions = {},
                                  int readCount = 0);
    static TimelineRow unreadDivider(qint64 firstUnreadMessageId);
};

} // namespace velmio
