/*
 * Serves scripted HTTP/1.1 answers on a loopback port. Bytes from each accepted socket are kept in
 * a per-socket buffer. onReadyRead cuts complete requests from it, using the head plus
 * Content-Length bytes, and records each one. It then takes the next scripted response and answers
 * at once, after a timer, or not at all. answer() writes the status line and headers, then the
 * body either whole or one byte per tick. RecordedRequest helpers decode the recorded JSON or
 * multipart bodies afterwards.
 */
#include "scripted_http_server.h"

#include "wait.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace velmio::test {

namespace {

// Unlisted codes get the phrase "Status"; the numeric code is written unchanged either way.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The value of `name="..."` inside a Content-Disposition header.
QByteArray dispositionValue(const QByteArray& disposition, const QByteArray& name) {
    // Example: in `form-data; name="file"; filename="a.png"`, the name "name" finds `name="` and
    // returns file, and "filename" returns a.png.
    const QByteArray marker = name + "=\"";
    const qsizetype start = disposition.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    return disposition.mid(from, disposition.indexOf('"', from) - from);
}

RecordedRequest::FormPart parsePart(const QByteArray& raw) {
    RecordedRequest::FormPart part;
    // A part is its header lines, a blank line, then the body; header names are compared in lower
    // case, and only Content-Disposition and Content-Type are kept.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = raw.left(split).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            part.name = dispositionValue(value, "name");
            part.fileName = dispositionValue(value, "filename");
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    part.body = raw.mid(split + 4);
    return part;
}

} // namespace

// A body that is not a JSON object yields an empty QJsonObject.
QJsonObject RecordedRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

// Example: for boundary="abc" the delimiter is "--abc". In "--abc\r\nH\r\n\r\nv\r\n--abc--" the
// first part runs from after "--abc\r\n" to the "\r\n--abc", and the next delimiter is followed by
// "--", so parsing ends with one part.
QList<RecordedRequest::FormPart> RecordedRequest::formParts() const {
    const QByteArray type = header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // 9 is the length of "boundary="; surrounding quotes are stripped.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        // start + 2 skips the CRLF after the delimiter, and the part ends before the CRLF that
        // precedes the next delimiter; next + 2 then lands on that delimiter.
        parts.append(parsePart(body.mid(start + 2, next - start - 2)));
        position = next + 2;
    }
    return parts;
}

ScriptedResponse ScriptedResponse::json(const QJsonObject& object, int status) {
    ScriptedResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

ScriptedResponse ScriptedResponse::text(const QByteArray& text, int status) {
    ScriptedResponse response;
    response.status = status;
    response.body = text;
    response.contentType = "text/plain; charset=utf-8";
    return response;
}

// Keeps the default status and body, but with answers false the request is still recorded and the
// socket is left waiting.
ScriptedResponse ScriptedResponse::never() {
    ScriptedResponse response;
    response.answers = false;
    return response;
}

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // Sockets die with the listener after our members; they must not call back into them.
    const auto sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        socket->disconnect(this);
}

// Port 0 lets the system choose a free port; baseUrl() reads it back, so it is only meaningful
// after listen() succeeds.
bool ScriptedHttpServer::listen(int backlog) {
    m_server.setListenBacklogSize(backlog);
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

bool ScriptedHttpServer::waitForRequests(int count, std::chrono::milliseconds bound) {
    return waitUntil([this, count] { return m_requests.size() >= count; }, bound);
}

// While accepting is paused, filler connections sit in the listen queue until it is full and a new
// connect stays in ConnectingState. Each of up to 64 fillers gets 500 ms. The result is true when
// one is still connecting then, and false if all connected or one failed outright.
bool ScriptedHttpServer::stallConnections() {
    m_server.pauseAccepting();
    for (int i = 0; i < 64; ++i) {
        auto* filler = new QTcpSocket(this);
        m_fillers.append(filler);
        filler->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        if (!waitUntil([filler] { return filler->state() == QAbstractSocket::ConnectedState; },
                       std::chrono::milliseconds(500)))
            return filler->state() == QAbstractSocket::ConnectingState;
    }
    return false;
}

void ScriptedHttpServer::onNewConnection() {
    // Drains every pending connection; each socket's buffer is dropped and the socket deleted when
    // the client disconnects.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::onReadyRead(QTcpSocket* socket) {
    // Bytes accumulate per socket because a request can arrive in pieces and one read can hold
    // several requests; the loop handles each complete one in turn.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QUrl target(QString::fromUtf8(requestLine.value(1)));
        request.path = target.path(QUrl::FullyEncoded); // as it came over the wire
        request.query = QUrlQuery(target);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0. Example: a head ending at 100 with Content-Length
        // 20 needs 124 buffered bytes before the request is taken.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);

        ScriptedResponse response;
        // With the script empty, the default response answers: 200 with "{}" as JSON.
        if (!m_script.empty()) {
            response = m_script.front();
            m_script.pop_front();
        }
        if (response.answers && response.delay.count() > 0) {
            // The timer uses the socket as context, so a delayed answer is dropped if the socket
            // is deleted first.
            QTimer::singleShot(response.delay, socket,
                               [this, socket, response] { answer(socket, response); });
        } else if (response.answers) {
            answer(socket, response);
        }
        Q_EMIT requestReceived();
    }
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const ScriptedResponse& response) {
    // Content-Type is always sent; Content-Length goes with keep-alive, and without a length the
    // head says Connection: close.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    if (response.declaresLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += response.declaresLength ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (response.dripInterval.count() == 0) {
        socket->write(out + response.body);
        // Without Content-Length, the client can find the end of the body only by the close.
        if (!response.declaresLength)
            socket->disconnectFromHost();
        return;
    }
    socket->write(out);
    // Drip mode sends the head at once, then one body byte per timeout. The timer, parented to the
    // socket, deletes itself once every byte is out, and the shared counter carries the position
    // between timeouts.
    auto* drip = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = response.body] {
        if (*sent >= body.size()) {
            drip->deleteLater();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    drip->start(response.dripInterval);
}

} // namespace velmio::test
