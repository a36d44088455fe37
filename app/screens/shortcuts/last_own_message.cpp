/*
 * Finds the id of the newest own, non-system message by scanning the list from its end.
 */
#include "screens/shortcuts/last_own_message.h"

#include <algorithm>

namespace velmio {

std::optional<qint64> lastOwnMessageId(const QList<ChatMessage>& messages,
                                       std::optional<qint64> selfId) {
    if (!selfId)
        return std::nullopt;
    // Searching backwards stops at the newest match; for own, other, own-system it yields the
    // first message's id.
    const auto own = std::find_if(messages.crbegin(), messages.crend(),
                                  [id = *selfId](const ChatMessage& message) {
                                      return message.userId == id && !message.isSystem();
                                  });
    return own == messages.crend() ? std::nullopt : std::optional<qint64>(own->id);
}

} // namespace velmio
