#pragma once

#include "models/chat_message.h"

#include <QList>

#include <optional>

namespace velmio {

// The message Up in an empty composer edits: the newest message of `messages` (oldest
// first) that the signed-in user wrote, system lines aside. None without such a message or
// without a known user.
std::optional<qint64> lastOwnMessageId(const QList<ChatMessage>& messages,
                                       std::optional<qint64> selfId);

} // namespace velmio
