#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace velmio::test {

// The ids of a timeline's messages, in its order.
inline QList<qint64> idsOf(const QList<ChatMessage>& messages) {
    QList<qint64> ids;
    for (const auto& message : messages)
        ids << message.id;
    return ids;
}

// How many of the messages have exactly this body.
inline int countOf(const QList<ChatMessage>& messages, const QString& body) {
    return int(std::count_if(messages.cbegin(), messages.cend(),
                             [&](const ChatMessage& m) { return m.body == body; }));
}

} // namespace velmio::test
