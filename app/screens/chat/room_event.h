#pragma once

#include "models/chat_message.h"
#include "models/message_page.h"
#include "services/live/live_event_kind.h"

#include <QJsonObject>
#include <QList>

namespace velmio {

// What a room's live event did to its loaded messages.
struct RoomEventEffect {
    enum class Kind { None, Appended, Replaced, Removed };
    Kind kind = Kind::None;
    qint64 messageId = 0;
};

// Applies one live event of the room to its messages (oldest first). A new message is
// appended unless its id is loaded; edits keep everything but the body and the edit time;
// reactions and pins replace only their own fields; a deletion removes every entry with the
// id. An event with a value of the wrong type changes nothing: it is reported as `None`
// (the reason goes to `error` when given). Other kinds are ignored.
RoomEventEffect applyRoomEvent(QList<ChatMessage>& messages, LiveEventKind kind,
                               const QJsonObject& data, QString* error = nullptr);

// What catching up with the newest page did to the loaded messages.
struct NewestPageMerge {
    QList<qint64> added;    // in the page, not loaded before
    QList<qint64> replaced; // loaded, taken again from the page (edits, reactions, pins)
    QList<qint64> removed;  // loaded, inside the page's range but not in it: deleted meanwhile
    // The page does not reach the loaded messages: what lies between is unknown, so the list
    // now starts at the page and older messages are paged in again.
    bool gap = false;
};

// Merges the room's newest page, fetched after events may have been missed, into the loaded
// messages by id. The page is the truth for the ids it covers (from its oldest id upwards, or
// all ids when no older messages exist): its messages replace or join the loaded ones, and a
// loaded message inside that range that the page lacks was deleted while nobody listened.
// Older loaded messages stay as they are and in their order; messages that arrived live after
// the request (ids above `newestBefore`, the newest loaded id when it was sent) stay after it.
NewestPageMerge mergeNewestPage(QList<ChatMessage>& messages, const MessagePage& page,
                                qint64 newestBefore);

} // namespace velmio
