/*
 * Checks the shape of decoded server answers and returns the parts asked for, throwing a
 * ParseError that names the failing key, or key[index] for a list element. Absent and null differ
 * from a wrong type: rawList and objectOrEmpty give an empty result for the first but throw for
 * the second.
 */
#include "services/api/api_answer.h"

#include "models/parse_error.h"

#include <QJsonArray>

namespace velmio::answer {

QJsonObject object(const ApiResponse& response) {
    if (!response.data.isObject())
        throw ParseError(QStringLiteral("answer"), QStringLiteral("not a JSON object"));
    return response.data.toObject();
}

QJsonObject requireObject(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        throw ParseError(key, QStringLiteral("expected an object"));
    return value.toObject();
}

QList<QJsonObject> rawList(const QJsonObject& json, QLatin1String key) {
    QList<QJsonObject> objects;
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return objects;
    if (!value.isArray())
        throw ParseError(key, QStringLiteral("expected a list"));
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            throw ParseError(QStringLiteral("%1[%2]").arg(key).arg(i),
                             QStringLiteral("expected an object"));
        objects.append(list.at(i).toObject());
    }
    return objects;
}

QJsonObject objectOrEmpty(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        throw ParseError(key, QStringLiteral("expected an object"));
    return value.toObject();
}

} // namespace velmio::answer
