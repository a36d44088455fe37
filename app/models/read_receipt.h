#pragma once

#include <QJsonObject>

namespace velmio {

// How far one member of a room has read.
struct ReadReceipt {
    qint64 userId = 0;
    qint64 lastReadMessageId = 0;

    // Both ids must be integers; a receipt without them tells nothing and fails.
    static ReadReceipt fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
