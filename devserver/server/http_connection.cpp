/*
 * Reads HTTP/1.x requests from one socket, hands each complete request to the handlers and writes
 * the answer, keeping the connection open between requests when the client allows it. A stage
 * machine drives this: Head parses the request line and headers and decides the framing, Body or
 * Chunks gather the body into request_, and Draining reads and drops bytes after a refusal or
 * while a delayed answer waits. Body bytes are reserved in the shared BodyBudget before they are
 * read and are released after each answer, after a refusal or on destruction, with reserved_
 * tracking this connection's share. One single-shot timer bounds idle time, the time for a whole
 * request, and the drain.
 */
#include "server/http_connection.h"

#include "realtime/fault_switch.h"
#include <QUrl>

#include <algorithm>
#include <optional>

namespace velmio::devserver {

namespace {

// Limits how much Qt buffers inside the socket between readyRead signals.
constexpr qint64 readBufferBytes = 256 * 1024;
constexpr qint64 maxLineBytes = 1024; // a chunk-size or trailer line
// A drain that reads more than this many dropped bytes ends with an abort instead of a graceful
// close.
constexpr qint64 maxDrainBytes = 8 * 1024 * 1024;
// Each read during a drain restarts this gap, so two seconds of silence ends the drain.
constexpr int drainGapMs = 2000;

// Codes not listed still get a valid status line, with the generic phrase "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 417:
        return "Expectation Failed";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Accepts only the HTTP token characters; it is used for methods and header names, and empty text
// is not a token.
bool isToken(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// A tab is allowed because header values may contain one; any other C0 control character or DEL is
// refused.
bool hasControl(const QByteArray& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return true;
    }
    return false;
}

// A declared length: decimal digits only (no sign, no blanks), at most 15 of them.
std::optional<qint64> parseLength(const QByteArray& text) {
    // At most fifteen digits keeps the value below 10^15, well inside qint64, so toLongLong cannot
    // overflow; "+5", " 5" and "" are refused.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

// Chunk extensions after ';' are dropped and the size is read as hex, so "1a;x=y" gives 26.
std::optional<qint64> parseChunkSize(QByteArray line) {
    if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
        line.truncate(semicolon);
    line = line.trimmed();
    if (line.isEmpty() || line.size() > 15)
        return std::nullopt;
    bool ok = false;
    const qint64 size = line.toLongLong(&ok, 16);
    // toLongLong accepts a leading sign, so signs are refused here explicitly.
    if (!ok || size < 0 || line.startsWith('+') || line.startsWith('-'))
        return std::nullopt;
    return size;
}

// `end` is the index of a CRLF: the line is returned without it, and the line and both CRLF bytes
// are removed from `buffer`.
QByteArray takeLine(QByteArray& buffer, qsizetype end) {
    QByteArray line = buffer.left(end);
    buffer.remove(0, end + 2);
    return line;
}

} // namespace

// Takes ownership of the socket and starts the idle timer at once, so a connection that never
// sends anything is closed after idleTimeoutMs.
HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits,
                               const HttpHandlers& handlers, BodyBudget& budget, QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , limits_(limits)
    , handlers_(handlers)
    , budget_(budget) {
    socket->setParent(this);
    socket->setReadBufferSize(readBufferBytes);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::finished);
    waitForRequest();
}

// Gives back any reservation still held, such as when the connection ends half way through a body.
HttpConnection::~HttpConnection() {
    releaseBody();
}

// A refusal is 413 when this connection's total (reserved_ + bytes) is above the whole limit,
// since waiting cannot help, and 503 when other connections hold the rest. With a 64 MiB limit, 40
// MiB reserved here and 30 MiB more asked for, 70 > 64 gives 413.
bool HttpConnection::reserveBody(qint64 bytes) {
    if (budget_.reserve(bytes)) {
        reserved_ += bytes;
        return true;
    }
    if (reserved_ + bytes > budget_.limit()) { // would never fit, however long one waited
        refuseAndClose(413, QStringLiteral("リクエストが大きすぎます。"));
        return false;
    }
    refuseAndClose(
        503, QStringLiteral("サーバーが混み合っています。しばらくしてから再度お試しください。"));
    return false;
}

void HttpConnection::releaseBody() {
    budget_.release(reserved_);
    reserved_ = 0;
}

// Resets everything for the next request except buffer_, which may already hold a pipelined
// request; in that case the request timeout runs instead of the idle one.
void HttpConnection::waitForRequest() {
    stage_ = Stage::Head;
    request_ = HttpRequest{};
    request_.remote = socket_->peerAddress();
    keepAlive_ = true;
    remaining_ = 0;
    chunkLeft_ = -1;
    inTrailers_ = false;
    timer_.start(buffer_.isEmpty() ? limits_.idleTimeoutMs : limits_.requestTimeoutMs);
}

void HttpConnection::onReadyRead() {
    if (!socket_)
        return;
    // While draining, bytes are counted and dropped. More than maxDrainBytes, or a drain longer
    // than requestTimeoutMs, aborts the socket; otherwise the gap timer restarts.
    if (stage_ == Stage::Draining) {
        drained_ += socket_->readAll().size();
        if (drained_ > maxDrainBytes || drainClock_.hasExpired(limits_.requestTimeoutMs))
            socket_->abort();
        else
            timer_.start(drainGapMs);
        return;
    }
    const bool wasIdle = stage_ == Stage::Head && buffer_.isEmpty();
    buffer_ += socket_->readAll();
    // The whole request must arrive within one bound, however slowly it trickles in.
    if (wasIdle && !buffer_.isEmpty())
        timer_.start(limits_.requestTimeoutMs);
    process();
}

// Loops as long as each step consumes input, so several pipelined requests already in buffer_ are
// answered in one readyRead. It stops when a step needs more bytes, when the connection enters
// Draining, or when the socket is no longer connected.
void HttpConnection::process() {
    bool progressed = true;
    while (progressed && socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        switch (stage_) {
        case Stage::Head:
            progressed = readHead();
            break;
        case Stage::Body:
            progressed = readBody();
            break;
        case Stage::Chunks:
            progressed = readChunks();
            break;
        case Stage::Draining:
            progressed = false;
            break;
        }
    }
}

bool HttpConnection::readHead() {
    // The head ends at the first blank line, and nothing is parsed until all of it has arrived.
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    // An oversized head gets 431 in two cases: its end is found beyond maxHeadBytes, or it is
    // still incomplete while the buffer already holds more than the limit.
    if (end < 0 || end > limits_.maxHeadBytes) {
        if (end > limits_.maxHeadBytes || buffer_.size() > limits_.maxHeadBytes) {
            refuseAndClose(431, QStringLiteral("リクエストヘッダーが大きすぎます。"));
            return false;
        }
        return false;
    }
    // head keeps the final CRLF so that every field line, the last one included, ends in a CRLF
    // for takeLine; the blank line leaves buffer_ along with the head.
    QByteArray head = buffer_.left(end + 2);
    buffer_.remove(0, end + 4);
    const QString malformed = QStringLiteral("リクエストの形式が不正です。");

    const QByteArray line = takeLine(head, head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    // The request line must be exactly method, target and version, separated by single spaces. The
    // target must begin with '/', and the method may be at most 16 characters.
    if (parts.size() != 3 || !isToken(parts[0]) || parts[0].size() > 16 ||
        !parts[1].startsWith('/') || hasControl(parts[1]) ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
        refuseAndClose(400, malformed);
        return false;
    }
    request_.method = QString::fromLatin1(parts[0]);
    // In StrictMode an invalid encoding yields an invalid URL, which is answered with 400.
    const QUrl url = QUrl::fromEncoded(parts[1], QUrl::StrictMode);
    if (!url.isValid()) {
        refuseAndClose(400, malformed);
        return false;
    }
    request_.path = url.path(QUrl::FullyEncoded);
    request_.query = QUrlQuery(url);
    // HTTP/1.1 starts as keep-alive and 1.0 as close; a Connection header may change either.
    keepAlive_ = parts[2] == "HTTP/1.1";

    QList<QByteArray> lengths;
    QList<QByteArray> encodings;
    while (!head.isEmpty()) {
        const QByteArray field = takeLine(head, head.indexOf("\r\n"));
        const qsizetype colon = field.indexOf(':');
        const QByteArray name = field.left(colon);
        const QByteArray value = field.mid(colon + 1).trimmed();
        // colon <= 0 covers both a missing colon and an empty name, and a space before the colon
        // is not a token character, so "Host :" is refused.
        if (colon <= 0 || !isToken(name) || hasControl(value)) {
            refuseAndClose(400, malformed);
            return false;
        }
        request_.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths.append(value);
        else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            encodings.append(value);
        else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            // These are substring checks: "close" wins over "keep-alive" within one value, and
            // across several Connection headers the last one decides.
            const QByteArray option = value.toLower();
            if (option.contains("close"))
                keepAlive_ = false;
            else if (option.contains("keep-alive"))
                keepAlive_ = true;
        }
    }

    // Framing: one unambiguous length, or chunked alone; anything else could be read two ways.
    if (!lengths.isEmpty() && !encodings.isEmpty()) {
        refuseAndClose(400,
                       QStringLiteral("Content-Length と Transfer-Encoding は併用できません。"));
        return false;
    }
    if (!encodings.isEmpty()) {
        // Only a single Transfer-Encoding header that reads chunked (in any case) is accepted;
        // "gzip, chunked" or two such headers give 501.
        if (encodings.size() != 1 || encodings.first().toLower() != "chunked") {
            refuseAndClose(501, QStringLiteral("この Transfer-Encoding には対応していません。"));
            return false;
        }
        stage_ = Stage::Chunks;
    } else {
        // Repeated headers must agree exactly.
        std::optional<qint64> length = qint64{0};
        if (!lengths.isEmpty()) {
            length = parseLength(lengths.first());
            if (std::any_of(lengths.cbegin(), lengths.cend(),
                            [&](const QByteArray& value) { return value != lengths.first(); }))
                length = std::nullopt;
        }
        if (!length) {
            refuseAndClose(400, QStringLiteral("Content-Length が不正です。"));
            return false;
        }
        remaining_ = *length;
        stage_ = Stage::Body;
    }
    // Refused by what it declares, by what its head fails and by the memory left for bodies,
    // before a byte of the body is read.
    const Admission admission =
        handlers_.admit(request_, remaining_ > 0 || stage_ == Stage::Chunks);
    bodyLimit_ = admission.bodyLimit;
    if (remaining_ > bodyLimit_) {
        refuseAndClose(413, QStringLiteral("リクエストが大きすぎます。"));
        return false;
    }
    if (admission.status != 0) {
        refuseAndClose(admission.status, admission.message);
        return false;
    }
    // A fixed-length body is reserved whole here; a chunked body is reserved chunk by chunk in
    // readChunks.
    if (remaining_ > 0) {
        if (!reserveBody(remaining_))
            return false;
        request_.body.reserve(remaining_);
    }
    // 100 Continue is sent only when a body is expected and none of it has arrived yet.
    if (request_.header("Expect").toLower() == "100-continue" &&
        (remaining_ > 0 || stage_ == Stage::Chunks) && buffer_.isEmpty())
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

bool HttpConnection::readBody() {
    // Takes what has arrived, up to the declared length; bytes beyond it stay in buffer_ as the
    // start of the next request.
    const qint64 take = std::min<qint64>(remaining_, buffer_.size());
    request_.body += buffer_.left(take);
    buffer_.remove(0, take);
    remaining_ -= take;
    if (remaining_ > 0)
        return false;
    dispatch();
    return true;
}

bool HttpConnection::readChunks() {
    for (;;) {
        // chunkLeft_ is above 0 inside a chunk's data, 0 just after the data while its CRLF is
        // still due, and -1 when a size line or trailer comes next.
        if (chunkLeft_ > 0) {
            const qint64 take = std::min<qint64>(chunkLeft_, buffer_.size());
            if (take == 0)
                return false;
            request_.body += buffer_.left(take);
            buffer_.remove(0, take);
            chunkLeft_ -= take;
            continue;
        }
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end < 0) {
            // A size or trailer line that passes maxLineBytes with no CRLF is refused, so buffer_
            // does not grow without bound while waiting for one line.
            if (buffer_.size() > maxLineBytes) {
                refuseAndClose(400, QStringLiteral("chunked の形式が不正です。"));
                return false;
            }
            return false;
        }
        const QByteArray line = takeLine(buffer_, end);
        if (chunkLeft_ == 0) { // the line break that ends a chunk's data
            if (!line.isEmpty()) {
                refuseAndClose(400, QStringLiteral("chunked の形式が不正です。"));
                return false;
            }
            chunkLeft_ = -1;
        } else if (inTrailers_) {
            if (line.isEmpty()) {
                dispatch();
                return true;
            }
        } else {
            const auto size = parseChunkSize(line);
            if (!size) {
                refuseAndClose(400, QStringLiteral("chunked の形式が不正です。"));
                return false;
            }
            // The limit covers the body decoded so far plus this chunk: 900 bytes received and a
            // 0x100 chunk against a limit of 1024 gives 1156 > 1024, so 413.
            if (request_.body.size() + *size > bodyLimit_) {
                refuseAndClose(413, QStringLiteral("リクエストが大きすぎます。"));
                return false;
            }
            if (*size == 0)
                inTrailers_ = true;
            else if (!reserveBody(*size))
                return false;
            else
                chunkLeft_ = *size;
        }
    }
}

// The body is dropped and the reservation returned as soon as the handler returns, so the budget
// is free even while a delayed answer waits.
void HttpConnection::dispatch() {
    timer_.stop();
    const HttpReply reply = handlers_.handle(request_);
    request_.body = QByteArray();
    releaseBody();
    // A delayed answer puts the connection in Draining, so bytes arriving in the meantime are
    // dropped rather than parsed as a new request.
    if (const int delay = FaultSwitch::instance().answerDelayMs(); delay > 0) {
        // A slow server: the answer is ready but goes out late (the client may give up).
        stage_ = Stage::Draining;
        QTimer::singleShot(delay, this, [this, reply] { finish(reply); });
        return;
    }
    finish(reply);
}

void HttpConnection::finish(const HttpReply& reply) {
    if (!socket_)
        return;
    // The keep-alive decision made while reading the head is used, and the socket is checked again
    // before any further use.
    answer(reply, keepAlive_);
    if (!socket_)
        return;
    if (keepAlive_) {
        waitForRequest();
    } else {
        stage_ = Stage::Draining;
        socket_->disconnectFromHost();
    }
}

// Content-Length is always sent, taken from the reply body, so the client can tell where this
// answer ends on a connection that stays open.
void HttpConnection::answer(const HttpReply& reply, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    socket_->write(out + reply.body);
}

// Sends the refusal with Connection: close and switches to Draining. undelivered is the part of a
// fixed-length body not yet received; when it is above maxDrainBytes, as with a refused 100 MiB
// upload, the connection is closed at once instead of being read to the end.
void HttpConnection::refuseAndClose(int status, const QString& message) {
    timer_.stop();
    HttpReply refusal = handlers_.refuse(request_, status, message);
    // A 503 carries Retry-After: 1, which tells the client it may try again after one second.
    if (status == 503)
        refusal.addHeader("Retry-After", "1");
    answer(refusal, false);
    // What the client still sends is read and dropped for a moment: closing with unread data
    // would reset the connection, and clients that finish sending first would lose the answer.
    const qint64 undelivered = stage_ == Stage::Body ? remaining_ - buffer_.size() : 0;
    stage_ = Stage::Draining;
    buffer_.clear();
    request_.body = QByteArray();
    releaseBody();
    if (undelivered > maxDrainBytes) {
        socket_->disconnectFromHost();
        return;
    }
    drainClock_.start();
    timer_.start(drainGapMs);
}

// A timeout can mean three things: a drain has ended, a kept-alive connection stayed idle with no
// request started, or a request did not arrive in time and gets 408.
void HttpConnection::onTimeout() {
    if (!socket_)
        return;
    if (stage_ == Stage::Draining) {
        socket_->disconnectFromHost();
    } else if (stage_ == Stage::Head && buffer_.isEmpty() && request_.method.isEmpty()) {
        socket_->disconnectFromHost(); // idle keep-alive connection
    } else {
        refuseAndClose(408, QStringLiteral("リクエストが時間内に届きませんでした。"));
    }
}

} // namespace velmio::devserver
