#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

namespace velmio::test {

// A WebSocket server on a free loopback port that plays the Reverb side by script:
// it greets (or not), records what the client sends and sends what the test says.
class ScriptedPusherServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedPusherServer(QObject* parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    void setGreets(bool greets) { m_greets = greets; }

    // Every text frame received, over all connections, in order.
    const QStringList& received() const { return m_received; }
    QList<QJsonObject> receivedWithEvent(const QString& event) const;
    void clearReceived() { m_received.clear(); }

    int connectionCount() const { return m_connectionCount; }
    QUrl lastRequestUrl() const { return m_lastRequestUrl; }
    QString socketIdOf(int connection) const;

    // Sends to the latest open connection.
    void send(const QString& text);
    void sendEvent(const QString& event, const QString& channel, const QJsonObject& data);
    // Closes every open connection from the server side.
    void dropAll();

private:
    void onNewConnection();

    QWebSocketServer m_server;
    QList<QPointer<QWebSocket>> m_sockets;
    QStringList m_received;
    QUrl m_lastRequestUrl;
    int m_connectionCount = 0;
    bool m_greets = true;
};

} // namespace velmio::test
