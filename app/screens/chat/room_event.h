#pragma once

#include "models/chat_message.h"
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

} // namespace velmio
