#include "server/http_frontend.h"

#include "server/log.h"
#include "server/request_pipeline.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>

#include <algorithm>

namespace velmio::devserver {

namespace {

constexpr int acceptPauseMs = 1000;

// Qt reports a full file table on accept as a passing error and keeps polling the listening
// socket, so the server must never get there: open connections stay within half of the file
// handles left after the server's own (database, listening sockets, logs), and a connection
// over that is answered and closed at once.
constexpr rlim_t ownFileHandles = 16;

int connectionCap(int configured) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return configured;
    const rlim_t spare = limit.rlim_cur > ownFileHandles ? limit.rlim_cur - ownFileHandles : 2;
    return std::clamp(static_cast<int>(std::min<rlim_t>(spare / 2, 1 << 20)), 1, configured);
}

} // namespace

HttpFrontend::HttpFrontend(RequestPipeline& pipeline, const HttpLimits& limits, QObject* parent)
    : QObject(parent)
    , limits_(limits)
    , cap_(connectionCap(limits.maxConnections))
    , budget_(limits.maxBodyMemoryBytes)
    , server_(new QTcpServer(this)) {
    handlers_.admit = [&pipeline](const HttpRequest& r, bool bodyFollows) {
        return pipeline.admit(r, bodyFollows);
    };
    handlers_.handle = [&pipeline](HttpRequest& r) { return pipeline.handle(r); };
    handlers_.refuse = [&pipeline](const HttpRequest& r, int status, const QString& message) {
        return pipeline.refuse(r, status, message);
    };
    server_->setMaxPendingConnections(limits_.maxConnections);
    resumeTimer_.setSingleShot(true);
    connect(&resumeTimer_, &QTimer::timeout, server_, &QTcpServer::resumeAccepting);
    connect(server_, &QTcpServer::newConnection, this, &HttpFrontend::onNewConnection);
    connect(server_, &QTcpServer::acceptError, this, &HttpFrontend::onAcceptError);
}

HttpFrontend::~HttpFrontend() {
    // Connections give their body bytes back to the budget as they go: before it does.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

quint16 HttpFrontend::listen(const QHostAddress& address, quint16 port) {
    return server_->listen(address, port) ? server_->serverPort() : 0;
}

void HttpFrontend::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        if (open_ >= cap_ || openByAddress_.value(address) >= limits_.maxConnectionsPerAddress) {
            turnAway(socket);
            continue;
        }
        ++open_;
        ++openByAddress_[address];
        auto* connection = new HttpConnection(socket, limits_, handlers_, budget_, this);
        connect(connection, &HttpConnection::finished, this, [this, connection, address] {
            --open_;
            if (--openByAddress_[address] <= 0)
                openByAddress_.remove(address);
            connection->deleteLater();
        });
    }
}

void HttpFrontend::turnAway(QTcpSocket* socket) {
    logLine(QStringLiteral("[devserver] too many connections, one turned away"));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                  "Content-Length: 2\r\nRetry-After: 1\r\nConnection: close\r\n\r\n{}");
    socket->flush(); // with nothing left to send, the handle is closed right away
    socket->disconnectFromHost();
}

void HttpFrontend::onAcceptError() {
    // QTcpServer stops accepting on a lasting error; try again a little later, so that
    // the server neither spins on the listening socket nor stays deaf for good.
    if (resumeTimer_.isActive())
        return;
    logLine(QStringLiteral("[devserver] cannot accept connections (") + server_->errorString() +
            QStringLiteral("), retrying in 1 s"));
    server_->pauseAccepting();
    resumeTimer_.start(acceptPauseMs);
}

} // namespace velmio::devserver
