#include "server/http_frontend.h"

#include "server/http_request.h"
#include "server/request_pipeline.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace velmio::devserver {

namespace {

QString methodName(QHttpServerRequest::Method method) {
    const char* key =
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(method));
    return key == nullptr ? QStringLiteral("UNKNOWN") : QString::fromLatin1(key).toUpper();
}

} // namespace

bool HttpFrontend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    HttpRequest incoming;
    incoming.method = methodName(request.method());
    incoming.path = request.url().path(QUrl::FullyEncoded);
    incoming.query = request.query();
    incoming.headers = request.headers();
    incoming.body = request.body();
    incoming.remote = request.remoteAddress();
    const HttpReply reply = pipeline_.handle(incoming);

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
    return true;
}

void HttpFrontend::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace velmio::devserver
