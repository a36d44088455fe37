#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>

namespace velmio {

// A successful answer: its status, headers, raw bytes and decoded body. JSON objects and
// arrays are decoded; any other body is kept as text.
struct ApiResponse {
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray raw;
    QJsonValue data;

    QJsonObject object() const { return data.toObject(); }
    bool isObject() const { return data.isObject(); }
};

} // namespace velmio
