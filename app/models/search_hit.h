#pragma once

#include "models/chat_message.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// One message found by the tenant-wide search, with the name of its room.
struct SearchHit {
    ChatMessage message;
    std::optional<QString> roomName; // none for direct messages

    // The room as a result names it: its name, or "(DM)".
    QString roomLabel() const;

    // The message's fields are read as a timeline message's; "chat_room", when an object,
    // gives the room's name.
    static SearchHit fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
