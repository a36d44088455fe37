#pragma once

#include "services/api/api_response.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QList>

// Readers of the shapes every server answer shares. A shape that does not hold throws a
// ParseError naming the key, so a malformed answer fails the call with a clear error.
namespace velmio::answer {

// The whole answer, which must be a JSON object.
QJsonObject object(const ApiResponse& response);

// The object under `key`, which must be present.
QJsonObject requireObject(const QJsonObject& json, QLatin1String key);

// The objects listed under `key`, kept raw: absent or null gives the empty list, and every
// element must be an object.
QList<QJsonObject> rawList(const QJsonObject& json, QLatin1String key);

// The object under `key`; absent or null gives the empty object.
QJsonObject objectOrEmpty(const QJsonObject& json, QLatin1String key);

} // namespace velmio::answer
