/*
 * Reads and writes the quoted part of a message. fromJson requires neither key, and toJson writes
 * empty fields through fields::toJson.
 */
#include "models/quoted_message.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

QuotedMessage QuotedMessage::fromJson(const QJsonObject& json) {
    QuotedMessage quoted;
    quoted.body = fields::optionalText(json, "body"_L1);
    quoted.user = fields::lenientObject<MessageUser>(json, "user"_L1);
    return quoted;
}

QJsonObject QuotedMessage::toJson() const {
    return QJsonObject{
        {"body"_L1, fields::toJson(body)},
        {"user"_L1, fields::toJson(user)},
    };
}

} // namespace velmio
