#include "screens/chat/receipt_map.h"

#include <QJsonValue>

#include <optional>

namespace velmio {

namespace {

std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    const qint64 whole = value.toInteger();
    if (double(whole) != number)
        return std::nullopt;
    return whole;
}

} // namespace

ReadReceipts readReceiptsFrom(const QList<QJsonObject>& answer) {
    ReadReceipts receipts;
    for (const QJsonObject& element : answer) {
        const auto user = integerOf(element.value(QStringLiteral("user_id")));
        const auto lastRead = integerOf(element.value(QStringLiteral("last_read_message_id")));
        if (user && lastRead)
            receipts.insert(*user, *lastRead);
    }
    return receipts;
}

} // namespace velmio
