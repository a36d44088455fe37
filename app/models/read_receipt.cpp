/*
 * Reads and writes one member's read position. Unlike most models here, both ids go through
 * requireInt, so a receipt missing either one fails instead of defaulting to 0.
 */
#include "models/read_receipt.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

ReadReceipt ReadReceipt::fromJson(const QJsonObject& json) {
    ReadReceipt receipt;
    receipt.userId = fields::requireInt(json, "user_id"_L1);
    receipt.lastReadMessageId = fields::requireInt(json, "last_read_message_id"_L1);
    return receipt;
}

QJsonObject ReadReceipt::toJson() const {
    return QJsonObject{{"userId"_L1, userId}, {"lastReadMessageId"_L1, lastReadMessageId}};
}

} // namespace velmio
