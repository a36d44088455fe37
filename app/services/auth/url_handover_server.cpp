#include "services/auth/url_handover_server.h"

#include "core/log.h"

#include <QCoroLocalSocket>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace velmio {

namespace {

constexpr LogTag log("[UrlHandover]");
constexpr qsizetype maxLineLength = 16 * 1024;
constexpr int idleClientMs = 5000;

} // namespace

QString UrlHandoverServer::defaultName(const AppConfig& config) {
    // The runtime folder belongs to the user alone (mode 0700), so no other account can
    // take the name or read what passes through it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(config.applicationId + QStringLiteral(".handover"));
}

UrlHandoverServer::UrlHandoverServer(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &UrlHandoverServer::acceptPending);
}

UrlHandoverServer::~UrlHandoverServer() = default;

bool UrlHandoverServer::isListening() const {
    return m_server->isListening();
}

QCoro::Task<bool> UrlHandoverServer::listen() {
    if (m_server->isListening())
        co_return true;
    // Listening would silently replace the socket of a running program, so ask first
    // whether one answers; a socket file nobody answers on is a leftover.
    QPointer<UrlHandoverServer> self(this);
    QLocalSocket probe;
    const bool alive = co_await qCoro(probe).connectToServer(m_name, QIODevice::ReadWrite,
                                                             std::chrono::milliseconds(500));
    if (!self)
        co_return false;
    if (m_server->isListening()) // a concurrent call took the name meanwhile
        co_return true;
    if (alive)
        co_return false;
    QLocalServer::removeServer(m_name);
    co_return m_server->listen(m_name);
}

void UrlHandoverServer::acceptPending() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLine(socket); });
        QTimer::singleShot(idleClientMs, socket, [socket] { socket->abort(); });
        readLine(socket);
    }
}

void UrlHandoverServer::readLine(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLineLength) {
            log(QStringLiteral("hand-over too long, dropped"));
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxLineLength).trimmed();
    const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        log(QStringLiteral("hand-over without a valid URL, dropped"));
        socket->abort();
        return;
    }
    socket->write("ok\n");
    socket->disconnectFromServer();
    Q_EMIT urlReceived(url);
}

} // namespace velmio
