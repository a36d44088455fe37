#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class QWebSocket;

namespace velmio::devserver {

// One client socket of the Pusher protocol: frames in and out, keep-alive and the idle time-out.
// Malformed frames are answered here; well-formed ones go out through eventReceived.
class PusherConnection : public QObject {
    Q_OBJECT
public:
    // Error codes of "pusher:error" frames.
    static constexpr int unknownApplication = 4001;
    static constexpr int unauthorized = 4009;
    static constexpr int overCapacity = 4100;
    static constexpr int invalidMessage = 4200;
    static constexpr int messageTooLarge = 4300;

    PusherConnection(QWebSocket* socket, QString socketId, std::chrono::milliseconds idleTimeout,
                     qsizetype maxFrameBytes, QObject* parent);
    ~PusherConnection() override;

    const QString& socketId() const { return m_socketId; }
    // The client's address, as the socket was accepted.
    const QHostAddress& peerAddress() const { return m_peerAddress; }

    // Sends one frame; `dataText` is the JSON text of the "data" member.
    void send(const QString& event, const QString& channel, const QString& dataText,
              const QJsonObject& extra = {});
    void sendJson(const QString& event, const QString& channel, const QJsonObject& data);
    void sendError(int code, const QString& message);
    void close(int code, const QString& reason);

Q_SIGNALS:
    // A JSON object frame other than ping and pong; `data` as the client sent it.
    void eventReceived(const QString& event, const QString& channel, const QJsonValue& data);
    void closed();

private:
    void onText(const QString& text);
    void onBinary();
    void onIdle();

    QPointer<QWebSocket> m_socket;
    QString m_socketId;
    QHostAddress m_peerAddress;
    QTimer m_idleTimer;
    qsizetype m_maxFrameBytes;
};

// The compact JSON text of an object.
QString jsonText(const QJsonObject& object);

} // namespace velmio::devserver
