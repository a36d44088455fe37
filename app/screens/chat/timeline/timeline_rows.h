#pragma once

#include "models/chat_message.h"
#include "models/room_member.h"
#include "screens/chat/timeline/timeline_row.h"

#include <QHash>
#include <QList>

#include <optional>

namespace velmio {

// How far each member has read: user id → last-read message id.
using ReadReceipts = QHash<qint64, qint64>;

// How many members other than the signed-in user have read up to the message.
int readCountOf(qint64 messageId, const ReadReceipts& receipts, std::optional<qint64> selfId);

// The index of the first message of others that was unread when the room opened, if any.
std::optional<qsizetype> unreadDividerIndex(const QList<ChatMessage>& messages,
                                            std::optional<qint64> lastReadAtOpen,
                                            std::optional<qint64> selfId);

// What the timeline shows for a room's messages (oldest first): a row per message with the
// user's permissions and, for own messages, the read count; the divider above the first unread.
// `members` is none while the room detail has not loaded.
struct TimelineRowsInput {
    std::optional<qint64> selfId;
    std::optional<QList<RoomMember>> members;
    ReadReceipts receipts;
    std::optional<qint64> lastReadAtOpen;
};
QList<TimelineRow> buildTimelineRows(const QList<ChatMessage>& messages,
                                     const TimelineRowsInput& input);

} // namespace velmio
