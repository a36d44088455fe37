#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace velmio::test {

// A TCP relay on a free loopback port that passes every connection through to a target
// port unchanged. Cutting the relayed connections plays a lost connection: both the client
// and the server see their socket end, while new connections are still relayed.
class SocketRelay : public QObject {
    Q_OBJECT

public:
    explicit SocketRelay(quint16 targetPort, QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Connections accepted so far, cut ones included.
    int connectionCount() const { return m_connectionCount; }
    // Aborts both sides of every relayed connection.
    void cutAll();
    // While refusing, new connections are accepted and dropped at once, as by a server that
    // is out of reach; the port stays taken.
    void setRefusing(bool refusing) { m_refusing = refusing; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };

    void onNewConnection();
    static void pipe(QTcpSocket* from, QTcpSocket* to);

    QTcpServer m_server;
    quint16 m_targetPort;
    QList<Link> m_links;
    int m_connectionCount = 0;
    bool m_refusing = false;
};

} // namespace velmio::test
