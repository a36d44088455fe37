/*
 * Derives the rows the timeline shows from a room's message list. buildTimelineRows walks the
 * messages once, asks unreadDividerIndex where the divider goes, takes permissions per message
 * and, for own messages only, counts readers with readCountOf over the read receipts.
 */
#include "screens/chat/timeline/timeline_rows.h"

namespace velmio {

int readCountOf(qint64 messageId, const ReadReceipts& receipts, std::optional<qint64> selfId) {
    int count = 0;
    for (auto it = receipts.cbegin(); it != receipts.cend(); ++it) {
        // A receipt counts when its last-read id reaches the message, and the user's own receipt
        // is skipped. Example: receipts {A: 10, B: 7, self: 12} for message 8 give 1.
        if ((!selfId || it.key() != *selfId) && it.value() >= messageId)
            ++count;
    }
    return count;
}

std::optional<qsizetype> unreadDividerIndex(const QList<ChatMessage>& messages,
                                            std::optional<qint64> lastReadAtOpen,
                                            std::optional<qint64> selfId) {
    // Without a last-read position there is no divider.
    if (!lastReadAtOpen)
        return std::nullopt;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = messages.at(i);
        // Own messages are passed over even when they are newer than the last read position.
        const bool mine = selfId && message.userId == *selfId;
        // The first message of someone else past the last-read id whose predecessor is at or below
        // it. Example: ids 5, 6, 7, 8 with last read 6 and message 7 from someone else give index
        // 2.
        if (!mine && message.id > *lastReadAtOpen &&
            (i == 0 || messages.at(i - 1).id <= *lastReadAtOpen))
            return i;
    }
    return std::nullopt;
}

QList<TimelineRow> buildTimelineRows(const QList<ChatMessage>& messages,
                                     const TimelineRowsInput& input) {
    QList<TimelineRow> rows;
    // One extra slot for the divider.
    rows.reserve(messages.size() + 1);
    const auto divider = unreadDividerIndex(messages, input.lastReadAtOpen, input.selfId);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& message = messages.at(i);
        // The divider goes just before the message at its index and carries that message's id.
        if (divider && *divider == i)
            rows << TimelineRow::unreadDivider(message.id);
        const MessagePermissions permissions = permissionsFor(message, input.selfId, input.members);
        // Receipts are counted for own messages only; others stay at 0.
        const int read =
            permissions.mine ? readCountOf(message.id, input.receipts, input.selfId) : 0;
        rows << TimelineRow::forMessage(message, permissions, read);
    }
    return rows;
}

} // namespace velmio
