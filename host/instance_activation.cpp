/*
 * Keeps one program per user through a local socket. The running program listens and emits
 * activationRequested when a client sends the single line "show", and a new start tries to send
 * that line first. The client-side calls block for at most a second per step.
 */
#include "instance_activation.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace velmio::host {

namespace {
constexpr int connectBoundMs = 1000;
const QByteArray request = QByteArrayLiteral("show\n");
} // namespace

InstanceActivation::InstanceActivation(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_server(new QLocalServer(this)) {
    // Restricts the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Takes every waiting connection, since one signal can stand for several.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Each socket deletes itself once the client hangs up.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits until a full line has arrived; partial data stays buffered.
                if (!socket->canReadLine())
                    return;
                // One fixed request; anything else on the socket is ignored.
                if (socket->readLine(64) == request)
                    Q_EMIT activationRequested();
                // One line per connection: the socket is closed whether or not the line matched.
                socket->disconnectFromServer();
            });
        }
    });
}

QString InstanceActivation::defaultName(const QString& applicationId) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(applicationId + QStringLiteral(".activate"));
}

bool InstanceActivation::activateRunning(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(connectBoundMs))
        return false;
    socket.write(request);
    return socket.waitForBytesWritten(connectBoundMs);
}

bool InstanceActivation::listen() {
    // Listening would replace a running program's socket, so look first.
    if (isRunning(m_name))
        return false;
    // Removes a file left behind by a program that is gone; this is reached only after no one
    // answered on it.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

bool InstanceActivation::isRunning(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool running = socket.waitForConnected(connectBoundMs);
    // Connecting is the whole test, so the connection is dropped at once.
    socket.abort();
    return running;
}

} // namespace velmio::host
