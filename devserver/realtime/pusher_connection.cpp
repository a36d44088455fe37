/*
 * Wraps one accepted WebSocket in Pusher framing. Incoming text is size-checked, parsed as a JSON
 * object and validated; pings are answered here, and everything else is emitted as eventReceived
 * for the server. Outgoing frames are built by send as a JSON object whose data member holds JSON
 * text rather than a nested object. An idle timer, restarted by every incoming frame, closes the
 * socket with 4201 when nothing arrives in time. The connection owns the socket and reports its
 * end through closed.
 */
#include "realtime/pusher_connection.h"

#include "realtime/realtime_log.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QWebSocket>

namespace velmio::devserver {

namespace {

// Frames past this size are refused by the socket itself, before they are buffered whole.
constexpr qsizetype hardFrameLimit = 1024 * 1024;

} // namespace

QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

PusherConnection::PusherConnection(QWebSocket* socket, QString socketId,
                                   std::chrono::milliseconds idleTimeout, qsizetype maxFrameBytes,
                                   QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_socketId(std::move(socketId))
    , m_peerAddress(socket->peerAddress())
    , m_maxFrameBytes(maxFrameBytes) {
    // Reparenting makes the socket's lifetime follow this connection.
    socket->setParent(this);
    // The socket itself refuses anything above 1 MiB, before onText's own check against
    // m_maxFrameBytes.
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(hardFrameLimit));
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(hardFrameLimit));
    connect(socket, &QWebSocket::textMessageReceived, this, &PusherConnection::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &PusherConnection::onBinary);
    connect(socket, &QWebSocket::disconnected, this, &PusherConnection::closed);
    // Single-shot: each incoming frame restarts it, so it fires only after a full idle period.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, &PusherConnection::onIdle);
    m_idleTimer.start();
}

PusherConnection::~PusherConnection() {
    // Cuts the socket's signals to this object, so a disconnect during teardown cannot call into a
    // connection that is being destroyed.
    if (m_socket)
        m_socket->disconnect(this);
}

void PusherConnection::send(const QString& event, const QString& channel, const QString& dataText,
                            const QJsonObject& extra) {
    // m_socket is a QPointer and becomes null once the socket is gone; sends then do nothing.
    if (!m_socket)
        return;
    // extra goes in first and event, channel and data are written over it. For example,
    // send("pusher:pong", {}, "{}") gives {"event":"pusher:pong","data":"{}"}, with no channel
    // member.
    QJsonObject frame = extra;
    frame.insert(QStringLiteral("event"), event);
    if (!channel.isEmpty())
        frame.insert(QStringLiteral("channel"), channel);
    // data is stored as a string holding JSON text, not as an object.
    frame.insert(QStringLiteral("data"), dataText);
    m_socket->sendTextMessage(jsonText(frame));
}

void PusherConnection::sendJson(const QString& event, const QString& channel,
                                const QJsonObject& data) {
    send(event, channel, jsonText(data));
}

void PusherConnection::sendError(int code, const QString& message) {
    logRealtime(QStringLiteral("error %1 to %2: %3").arg(code).arg(m_socketId, message));
    sendJson(QStringLiteral("pusher:error"), {},
             QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

void PusherConnection::close(int code, const QString& reason) {
    m_idleTimer.stop();
    // The numeric code is passed through as the WebSocket close code, e.g. 4201 for the idle
    // close.
    if (m_socket)
        m_socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void PusherConnection::onText(const QString& text) {
    // Any frame counts as activity, even one that is then rejected.
    m_idleTimer.start();
    const QByteArray utf8 = text.toUtf8();
    // The limit is measured in UTF-8 bytes, not in characters.
    if (utf8.size() > m_maxFrameBytes) {
        sendError(messageTooLarge, QStringLiteral("Message too large"));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        sendError(invalidMessage, QStringLiteral("Invalid message format"));
        return;
    }
    const QJsonObject frame = document.object();
    const QJsonValue event = frame.value(QStringLiteral("event"));
    const QJsonValue channel = frame.value(QStringLiteral("channel"));
    // The channel may be absent, null or a string; a frame like {"event":"x","channel":5} is
    // rejected.
    if (!event.isString() || !(channel.isUndefined() || channel.isNull() || channel.isString())) {
        sendError(invalidMessage, QStringLiteral("Invalid message format"));
        return;
    }
    const QString name = event.toString();
    if (name == QLatin1String("pusher:ping")) {
        send(QStringLiteral("pusher:pong"), {}, QStringLiteral("{}"));
        return;
    }
    // A pong only restarts the idle timer, which happened above.
    if (name == QLatin1String("pusher:pong"))
        return;
    // An absent or null channel becomes an empty string through toString().
    Q_EMIT eventReceived(name, channel.toString(), frame.value(QStringLiteral("data")));
}

void PusherConnection::onBinary() {
    m_idleTimer.start();
    // Binary frames get an error, but the socket stays open.
    sendError(invalidMessage, QStringLiteral("Binary frames are not supported"));
}

void PusherConnection::onIdle() {
    logRealtime(QStringLiteral("closing idle socket %1").arg(m_socketId));
    close(4201, QStringLiteral("Activity timeout"));
}

} // namespace velmio::devserver
