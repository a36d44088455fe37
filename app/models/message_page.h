#pragma once

#include "models/chat_message.h"

#include <QJsonObject>
#include <QList>

namespace velmio {

// One page of a room's timeline, in the server's order.
struct MessagePage {
    QList<ChatMessage> messages;
    bool hasMore = false; // older messages exist

    static MessagePage fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
