#pragma once

#include "models/parse.h"
#include "models/parse_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>

#include <optional>

// Field readers shared by the records' fromJson and toJson. The strict ones throw a
// ParseError naming the key; the rest follow the lenient readers.
namespace velmio::fields {

// Must be an integral number (12.0 counts); anything else fails.
qint64 requireInt(const QJsonObject& json, QLatin1String key);

// Must be a text.
QString requireText(const QJsonObject& json, QLatin1String key);

// Text, or absent/null (none); anything else fails.
std::optional<QString> optionalText(const QJsonObject& json, QLatin1String key);

// Text, or absent/null (the fallback); anything else fails.
QString textOr(const QJsonObject& json, QLatin1String key, const QString& fallback);

// Checks that a key not kept is a text or absent.
void checkText(const QJsonObject& json, QLatin1String key);

// An object, or absent/null (none); anything else fails.
std::optional<QJsonObject> optionalObject(const QJsonObject& json, QLatin1String key);

// parseInt with 0 for none.
inline qint64 intOrZero(const QJsonObject& json, QLatin1String key) {
    return parseInt(json.value(key)).value_or(0);
}

// Runs a nested parse so that its failure names where it sits ("room", "messages[3]").
template <class F> auto within(const QString& where, F&& parse) -> decltype(parse()) {
    try {
        return parse();
    } catch (const ParseError& error) {
        throw error.within(where);
    }
}

// Parses a list of objects with Record::fromJson. Strict: the value must be a list (or
// absent/null, giving an empty list) and each element an object.
template <class Record> QList<Record> strictList(const QJsonObject& json, QLatin1String key) {
    QList<Record> records;
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return records;
    if (!value.isArray())
        throw ParseError(key, QStringLiteral("expected a list"));
    const QJsonArray list = value.toArray();
    records.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue element = list.at(i);
        try {
            if (!element.isObject())
                throw ParseError(QString(), QStringLiteral("expected an object"));
            records.append(Record::fromJson(element.toObject()));
        } catch (const ParseError& error) {
            throw error.within(QStringLiteral("%1[%2]").arg(key).arg(i));
        }
    }
    return records;
}

// Lenient: every object of the list (others are dropped) through Record::fromJson.
template <class Record> QList<Record> lenientList(const QJsonObject& json, QLatin1String key) {
    QList<Record> records;
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return records;
    const QJsonArray list = value.toArray();
    records.reserve(list.size());
    qsizetype index = 0;
    for (const QJsonValue& element : list) {
        if (element.isObject()) {
            try {
                records.append(Record::fromJson(element.toObject()));
            } catch (const ParseError& error) {
                throw error.within(QStringLiteral("%1[%2]").arg(key).arg(index));
            }
        }
        ++index;
    }
    return records;
}

// Lenient: Record::fromJson of the object under the key, none for any other value.
template <class Record>
std::optional<Record> lenientObject(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        return std::nullopt;
    return within(key, [&] { return Record::fromJson(value.toObject()); });
}

// toJson forms: none is null, times are ISO 8601 text with their offset.
QJsonValue toJson(const std::optional<QString>& text);
QJsonValue toJson(const std::optional<qint64>& number);
QJsonValue toJson(const std::optional<QDateTime>& time);
QJsonArray toJson(const QList<qint64>& numbers);

template <class Record> QJsonValue toJson(const std::optional<Record>& record) {
    return record ? QJsonValue(record->toJson()) : QJsonValue(QJsonValue::Null);
}

template <class Record> QJsonArray toJson(const QList<Record>& records) {
    QJsonArray list;
    for (const Record& record : records)
        list.append(record.toJson());
    return list;
}

} // namespace velmio::fields
