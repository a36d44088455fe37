/*
 * Relays loopback TCP connections from a system-chosen listening port to a target port. Each
 * accepted client gets its own upstream socket; once that connects, pipe wires both directions and
 * bytes the client sent in the meantime are flushed. Each client and upstream pair is kept as
 * QPointers in m_links, so cutAll aborts whichever still exist. While refusing, connections are
 * counted but aborted at once.
 */
#include "socket_relay.h"

#include <QTcpSocket>

namespace velmio::test {

SocketRelay::SocketRelay(quint16 targetPort, QObject* parent)
    : QObject(parent)
    , m_targetPort(targetPort) {
    connect(&m_server, &QTcpServer::newConnection, this, &SocketRelay::onNewConnection);
    // Port 0 lets the system pick a free port, read back through port().
    m_server.listen(QHostAddress::LocalHost, 0);
}

void SocketRelay::onNewConnection() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        // Parented to the relay, so destroying the relay deletes every client socket.
        client->setParent(this);
        if (m_refusing) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* upstream = new QTcpSocket(this);
        // Bytes from the client wait in its buffer until the upstream side stands.
        connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
            pipe(client, upstream);
            pipe(upstream, client);
            upstream->write(client->readAll());
        });
        connect(upstream, &QTcpSocket::errorOccurred, client, [client](auto error) {
            // A clean close from the target is left to the disconnected wiring in pipe.
            if (error != QAbstractSocket::RemoteHostClosedError)
                client->abort(); // the target refused, or the line broke
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
        m_links.append(Link{client, upstream});
    }
}

// Forwards what arrives on `from` to `to`, and ends `to` when `from` ends.
void SocketRelay::pipe(QTcpSocket* from, QTcpSocket* to) {
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    QObject::connect(from, &QTcpSocket::disconnected, from, &QObject::deleteLater);
}

void SocketRelay::cutAll() {
    for (const Link& link : std::as_const(m_links)) {
        for (QTcpSocket* socket : {link.client.data(), link.upstream.data()}) {
            if (socket)
                socket->abort();
        }
    }
    m_links.clear();
}

} // namespace velmio::test
