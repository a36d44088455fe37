/*
 * Implements the strict field readers: each looks up one key, returns when the value has the
 * expected JSON type, and otherwise throws a ParseError through fail, which names the key and both
 * types. The optional readers treat a missing key and null alike as none, and the toJson overloads
 * map none back to JSON null.
 */
#include "models/json_fields.h"

namespace velmio::fields {
namespace {

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        // Undefined, the value of a missing key, lands here.
        return QStringLiteral("nothing");
    }
}

[[noreturn]] void fail(QLatin1String key, const char* expected, const QJsonValue& got) {
    // Example: requireText on {"title": 5} throws for "title" with "expected a text, got a
    // number".
    throw ParseError(
        key, QStringLiteral("expected %1, got %2").arg(QLatin1String(expected), typeName(got)));
}

bool isAbsent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

} // namespace

qint64 requireInt(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isDouble()) {
        const qint64 exact = value.toInteger(0);
        // toInteger returns its default unless the number is whole and fits qint64, so two
        // different defaults agree only on a real integer: 12.0 gives 12 both times, 12.5 gives 0
        // and 1 and fails, and a numeric text never gets here.
        if (exact == value.toInteger(1))
            return exact;
    }
    fail(key, "an integer", value);
}

QString requireText(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (!value.isString())
        fail(key, "a text", value);
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isString())
        return value.toString();
    if (!isAbsent(value))
        fail(key, "a text", value);
    return std::nullopt;
}

QString textOr(const QJsonObject& json, QLatin1String key, const QString& fallback) {
    // An empty text is kept, not replaced by the fallback.
    return optionalText(json, key).value_or(fallback);
}

void checkText(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (!value.isString() && !isAbsent(value))
        fail(key, "a text", value);
}

std::optional<QJsonObject> optionalObject(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isObject())
        return value.toObject();
    if (!isAbsent(value))
        fail(key, "an object", value);
    return std::nullopt;
}

QJsonValue toJson(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJson(const std::optional<qint64>& number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

QJsonValue toJson(const std::optional<QDateTime>& time) {
    // Milliseconds are always written, as ".000" for whole seconds.
    return time ? QJsonValue(time->toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

QJsonArray toJson(const QList<qint64>& numbers) {
    QJsonArray list;
    for (qint64 number : numbers)
        list.append(number);
    return list;
}

} // namespace velmio::fields
