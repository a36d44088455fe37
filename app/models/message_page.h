#pragma once

#include "models/chat_message.h"

#include <QJsonObject>
#include <QList>

namespace velmio {

// One page of a room's timeline, in the server's order. A "messages" value that is not a list
// (absent or null is an empty page) or an element that is not an object fails the parse.
struct MessagePage {
    QList<ChatMessage> messages;
    bool hasMore = false; // older messages exist

    static MessagePage fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
