/*
 * Builds HttpReply values for the common kinds of answer. Each factory starts from the struct's
 * defaults (status 200, JSON content type, empty body, no headers) and changes only what differs,
 * while error is built on json and redirect on empty.
 */
#include "server/http_reply.h"

#include <QJsonDocument>

namespace velmio::devserver {

HttpReply HttpReply::json(const QJsonObject& object, int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

HttpReply HttpReply::error(int status, const QString& message) {
    return json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

HttpReply HttpReply::empty(int status) {
    HttpReply reply;
    reply.status = status;
    // Cleared so that a reply without a body does not claim the JSON default type.
    reply.contentType.clear();
    return reply;
}

HttpReply HttpReply::redirect(const QUrl& location) {
    HttpReply reply = empty(302);
    reply.headers.append({"Location", location.toEncoded()});
    return reply;
}

HttpReply HttpReply::html(const QString& page, int status) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = page.toUtf8();
    return reply;
}

// The status stays at the default 200, and both arguments are taken by value and moved into the
// reply.
HttpReply HttpReply::bytes(QByteArray content, QByteArray contentType) {
    HttpReply reply;
    reply.contentType = std::move(contentType);
    reply.body = std::move(content);
    return reply;
}

} // namespace velmio::devserver
