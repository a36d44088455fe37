#pragma once

#include "server/body_budget.h"
#include "server/http_admission.h"
#include "server/http_limits.h"
#include "server/http_reply.h"
#include "server/http_request.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace velmio::devserver {

// What the connection needs from the rest of the server: what the route a request head
// names admits (asked before any body is read), the handler, and the answer to a request
// refused before it reached the handler (so it is logged like any other).
struct HttpHandlers {
    std::function<Admission(const HttpRequest&, bool bodyFollows)> admit;
    std::function<HttpReply(HttpRequest&)> handle;
    std::function<HttpReply(const HttpRequest&, int status, const QString& message)> refuse;
};

// One HTTP/1.1 connection: reads request heads and bodies within bounds, answers requests
// in order (keep-alive and pipelining), refuses bodies by their declared length, by the
// route's head check and by the shared body budget before reading them, and closes
// connections that are idle or send too slowly.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, const HttpHandlers& handlers,
                   BodyBudget& budget, QObject* parent);
    ~HttpConnection() override;

Q_SIGNALS:
    void finished();

private:
    enum class Stage { Head, Body, Chunks, Draining };

    void onReadyRead();
    void process();
    void finish(const HttpReply& reply);
    bool readHead();
    bool readBody();
    bool readChunks();
    // Reserves body bytes in the shared budget; refuses the request when they do not fit (503)
    // or never could (413).
    bool reserveBody(qint64 bytes);
    void releaseBody();
    void dispatch();
    void answer(const HttpReply& reply, bool keepAlive);
    // Answers, then reads and drops what the client still sends (closing with unread data
    // would reset the connection, and clients that finish sending first would lose the
    // answer) until it closes, goes quiet for a moment, or passes the drain bounds.
    void refuseAndClose(int status, const QString& message);
    void onTimeout();
    void waitForRequest();

    QPointer<QTcpSocket> socket_;
    HttpLimits limits_;
    HttpHandlers handlers_;
    BodyBudget& budget_;
    qint64 reserved_ = 0; // bytes of budget_ this connection's current body holds
    QTimer timer_;
    QByteArray buffer_;
    Stage stage_ = Stage::Head;
    HttpRequest request_;
    bool keepAlive_ = true;
    qint64 bodyLimit_ = 0;
    qint64 remaining_ = 0;  // body bytes still expected (Content-Length)
    qint64 chunkLeft_ = -1; // bytes left in the current chunk; -1 between chunks
    bool inTrailers_ = false;
    qint64 drained_ = 0;
    QElapsedTimer drainClock_;
};

} // namespace velmio::devserver
