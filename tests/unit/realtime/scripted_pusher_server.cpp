/*
 * Runs a QWebSocketServer on a loopback port that records every text frame from every client and
 * can greet each new connection with a pusher:connection_established frame. Tests use it to push
 * frames to the newest live connection or to close them all. Sockets are parented to the server
 * and held through QPointer. A socket deleted after disconnecting therefore reads as null in send
 * and dropAll.
 */
#include "scripted_pusher_server.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace velmio::test {

ScriptedPusherServer::ScriptedPusherServer(QObject* parent)
    : QObject(parent)
    , m_server(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QWebSocketServer::newConnection, this,
            &ScriptedPusherServer::onNewConnection);
}

QString ScriptedPusherServer::socketIdOf(int connection) const {
    // Connection numbers start at 1, so connection 1 gets 1001.42 and connection 2 gets 1002.42.
    return QStringLiteral("%1.%2").arg(1000 + connection).arg(42);
}

void ScriptedPusherServer::onNewConnection() {
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_sockets.append(socket);
        m_lastRequestUrl = socket->requestUrl();
        // Pre-incremented so the first connection is 1, matching socketIdOf.
        const int connection = ++m_connectionCount;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { m_received.append(text); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (m_greets) {
            // The greeting's data is itself compact JSON, carried as a string inside the outer
            // frame.
            const QJsonObject data{{QStringLiteral("socket_id"), socketIdOf(connection)},
                                   {QStringLiteral("activity_timeout"), 30}};
            socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(
                    QJsonObject{
                        {QStringLiteral("event"), QStringLiteral("pusher:connection_established")},
                        {QStringLiteral("data"),
                         QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}})
                    .toJson(QJsonDocument::Compact)));
        }
    }
}

QList<QJsonObject> ScriptedPusherServer::receivedWithEvent(const QString& event) const {
    QList<QJsonObject> frames;
    for (const QString& text : m_received) {
        // Text that is not a JSON object gives an empty object, which matches no event.
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        if (frame.value(QLatin1String("event")).toString() == event)
            frames.append(frame);
    }
    return frames;
}

void ScriptedPusherServer::send(const QString& text) {
    // Walks back from the newest socket and sends to the first one still connected; if none is
    // connected, the text is dropped.
    for (auto it = m_sockets.rbegin(); it != m_sockets.rend(); ++it) {
        if (*it && (*it)->state() == QAbstractSocket::ConnectedState) {
            (*it)->sendTextMessage(text);
            return;
        }
    }
}

void ScriptedPusherServer::sendEvent(const QString& event, const QString& channel,
                                     const QJsonObject& data) {
    const QJsonObject frame{{QStringLiteral("event"), event},
                            {QStringLiteral("channel"), channel},
                            {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(
                                                         QJsonDocument::Compact))}};
    send(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void ScriptedPusherServer::dropAll() {
    for (const auto& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->close();
    }
}

} // namespace velmio::test
