#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// Turning results into the JSON that the tool prints.
namespace velmio::cli {

template <typename Record> QJsonArray recordsJson(const QList<Record>& records) {
    QJsonArray array;
    for (const Record& record : records)
        array.append(record.toJson());
    return array;
}

inline QJsonValue timeJson(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(time->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

} // namespace velmio::cli
