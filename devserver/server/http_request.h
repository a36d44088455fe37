#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace velmio::devserver {

// One incoming request, detached from the socket, plus the values the router captured
// from its path ("{roomId}" and the like).
struct HttpRequest {
    QString method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remote;
    QHash<QString, QString> params;

    // Case-insensitive header look-up; empty when absent.
    QByteArray header(const QByteArray& name) const;
    QString param(const QString& name) const { return params.value(name); }
    // A captured integer id; routes declare such captures as "{name:int}".
    qint64 id(const QString& name) const { return params.value(name).toLongLong(); }
    QString queryValue(const QString& key) const;
    bool hasQuery(const QString& key) const { return query.hasQueryItem(key); }

    // The body as a JSON object; 422 when it is not one. An empty body is an empty object.
    QJsonObject jsonBody() const;
    // The body as form fields (application/x-www-form-urlencoded).
    QUrlQuery formBody() const;
};

} // namespace velmio::devserver
