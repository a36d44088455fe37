/*
 * HttpReply is a plain value holding status, content type, body and extra headers, with factories
 * for JSON, error, empty, redirect, HTML and raw-byte answers. Extra headers are a list, not a
 * map, so they keep their insertion order and any duplicates.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace velmio::devserver {

// One HTTP answer as a value: what the front end writes to the socket.
struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    void addHeader(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
    }

    static HttpReply json(const QJsonObject& object, int status = 200);
    static HttpReply error(int status, const QString& message);
    static HttpReply empty(int status = 204);
    static HttpReply redirect(const QUrl& location);
    static HttpReply html(const QString& page, int status = 200);
    static HttpReply bytes(QByteArray content, QByteArray contentType);
};

} // namespace velmio::devserver
