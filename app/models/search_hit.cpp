/*
 * Reads a search result as a timeline message plus the name of its room, and writes both along
 * with the derived label.
 */
#include "models/search_hit.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

QString SearchHit::roomLabel() const {
    return roomName.value_or(u"(DM)"_s);
}

SearchHit SearchHit::fromJson(const QJsonObject& json) {
    SearchHit hit;
    hit.message = ChatMessage::fromJson(json);
    // A "chat_room" that is absent or not an object leaves roomName empty, which roomLabel shows
    // as "(DM)".
    if (const auto room = asMap(json.value("chat_room"_L1)))
        hit.roomName =
            fields::within(u"chat_room"_s, [&] { return fields::optionalText(*room, "name"_L1); });
    return hit;
}

QJsonObject SearchHit::toJson() const {
    return QJsonObject{
        {"message"_L1, message.toJson()},
        {"roomName"_L1, fields::toJson(roomName)},
        {"roomLabel"_L1, roomLabel()},
    };
}

} // namespace velmio
