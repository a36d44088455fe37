#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace velmio::test {

// A WebSocket server spoken by hand on a free loopback port, so that it can send what
// QWebSocketServer never would: once the first connection has sent its first frame, one
// endless message as fast as the connection takes it. It greets every connection as Reverb
// does and records the close codes the client sends.
class FloodingWebSocketServer : public QObject {
    Q_OBJECT

public:
    enum class Flood {
        OneFrame,  // a single text frame that declares the whole length
        Fragments, // a text message in many small frames that never ends
    };

    FloodingWebSocketServer(Flood flood, qint64 totalBytes, QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    int connectionCount() const { return m_connectionCount; }
    // Text frames received on each connection, in order.
    QList<int> textFramesPerConnection() const { return m_textFrames; }
    QList<int> closeCodes() const { return m_closeCodes; }
    // Bytes of the flood handed to the connection so far.
    qint64 floodedBytes() const { return m_flooded; }

private:
    void onNewConnection();
    void readFrames(QByteArray& buffer, int connection, QTcpSocket* socket);
    void startFlood(QTcpSocket* socket);

    QTcpServer m_server;
    Flood m_flood;
    qint64 m_total;
    qint64 m_flooded = 0;
    bool m_flooding = false;
    int m_connectionCount = 0;
    QList<int> m_textFrames;
    QList<int> m_closeCodes;
};

} // namespace velmio::test
