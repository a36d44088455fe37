#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

// The lenient readers. The server's JSON is loosely typed (ids as numbers or numeric texts,
// flags as booleans, numbers or words), so every record reads its fields through these.
namespace velmio {

// An integer from a number (truncated toward zero) or from a text that spells one (decimal
// with optional sign, or 0x hexadecimal; surrounding white space ignored). Anything else,
// or a value outside 64 bits, gives none.
std::optional<qint64> parseInt(const QJsonValue& value);

// The integer a text spells, by the rules of parseInt; hexadecimal only when allowed.
std::optional<qint64> parseIntText(QStringView text, bool allowHex = true);

// Never none: numbers are true unless 0, texts are true for "true", "1" and "yes" in any case.
bool parseBool(const QJsonValue& value);

// An ISO 8601 date-time in local time: the local wall-clock time with the local offset of that
// instant (Qt::OffsetFromUTC; toLocalTime() gives the same instant as Qt::LocalTime). Times with
// "Z" or an offset are exact, times without a zone are local, a date alone is midnight. None
// for absent, empty or unreadable values.
std::optional<QDateTime> parseDateTime(const QJsonValue& value);

// The object itself, or none for any other value.
std::optional<QJsonObject> asMap(const QJsonValue& value);

// The objects of a list in order; other elements are dropped. Not a list gives an empty list.
QList<QJsonObject> asListOfMap(const QJsonValue& value);

// Reads ISO 8601 text as written, keeping its offset (UTC for "Z", local time without a
// zone). None when the text is not a date-time.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The text form of any JSON value (numbers as written, true/false, null, compact JSON).
QString jsonTextForm(const QJsonValue& value);

} // namespace velmio
