#pragma once

#include "models/chat_message.h"

#include <QJsonObject>

namespace velmio {

// A message as the server writes it (its field names, at every depth), so that the store's
// copy reads back through `ChatMessage::fromJson` with every field: author, time, reactions,
// quote, poll, attachments and link cards. `ChatMessage::toJson` names the same fields in
// camel case for the program's own output.
QJsonObject messageRecord(const ChatMessage& message);

} // namespace velmio
