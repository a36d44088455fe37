/*
 * Drives a WebSocket to a Pusher-style server for tests. Incoming text frames are parsed and
 * queued in arrival order, and take removes the first queued frame that matches an event and,
 * optionally, a channel, waiting until one arrives. Outgoing helpers wrap a JSON object into a
 * compact text frame, so subscribe, unsubscribe and sync all go through sendEvent. The connected
 * and disconnected handlers keep the open state and close code that waitClosed and tests read. A
 * caller first waits for the greeting, which stores the socket id.
 */
#include "pusher_test_client.h"

#include "wait.h"

#include <QJsonDocument>

namespace velmio::test {

PusherTestClient::PusherTestClient(const QUrl& url, QObject* parent)
    : QObject(parent) {
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PusherTestClient::onText);
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_open = true;
        // m_everOpened stays true after a close, so waitClosed can tell a closed socket from one
        // that has not connected yet.
        m_everOpened = true;
    });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        m_open = false;
        // The close code is saved when the disconnect arrives, so tests can check it afterwards.
        m_closeCode = m_socket.closeCode();
    });
    m_socket.open(url);
}

bool PusherTestClient::waitGreeting() {
    const auto greeting = take(QStringLiteral("pusher:connection_established"));
    if (!greeting)
        return false;
    m_socketId = greeting->data.value(QStringLiteral("socket_id")).toString();
    // Also false when the greeting carries no socket_id.
    return !m_socketId.isEmpty();
}

bool PusherTestClient::waitClosed() {
    return waitUntil([this] { return m_everOpened && !m_open; });
}

void PusherTestClient::sendFrame(const QJsonObject& frame) {
    sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void PusherTestClient::sendText(const QString& text) {
    m_socket.sendTextMessage(text);
}

void PusherTestClient::sendEvent(const QString& event, const QString& channel,
                                 const QJsonObject& data) {
    QJsonObject frame{{QStringLiteral("event"), event}, {QStringLiteral("data"), data}};
    // An empty channel leaves the key out, as subscribe and unsubscribe need.
    if (!channel.isEmpty())
        frame.insert(QStringLiteral("channel"), channel);
    sendFrame(frame);
}

void PusherTestClient::subscribe(const QString& channel, const QString& auth,
                                 const QString& channelData) {
    QJsonObject data{{QStringLiteral("channel"), channel}};
    // Optional fields are left out when empty, so a public subscription sends only the channel.
    if (!auth.isEmpty())
        data.insert(QStringLiteral("auth"), auth);
    if (!channelData.isEmpty())
        data.insert(QStringLiteral("channel_data"), channelData);
    sendEvent(QStringLiteral("pusher:subscribe"), {}, data);
}

void PusherTestClient::unsubscribe(const QString& channel) {
    sendEvent(QStringLiteral("pusher:unsubscribe"), {},
              QJsonObject{{QStringLiteral("channel"), channel}});
}

std::optional<PusherTestClient::Frame> PusherTestClient::take(const QString& event,
                                                              const QString& channel) {
    if (!waitUntil([&] { return indexOf(event, channel) >= 0; }))
        return std::nullopt;
    // indexOf runs again because the predicate's result is not kept. Frames only join the list at
    // its end in onText, so the first match keeps its index.
    return m_frames.takeAt(indexOf(event, channel));
}

bool PusherTestClient::sync() {
    // Sends a ping and waits for the pong; returns false when waitUntil gives up first.
    sendEvent(QStringLiteral("pusher:ping"), {}, {});
    return take(QStringLiteral("pusher:pong")).has_value();
}

bool PusherTestClient::hasPending(const QString& event, const QString& channel) const {
    return indexOf(event, channel) >= 0;
}

void PusherTestClient::onText(const QString& text) {
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    Frame frame;
    frame.frame = object;
    frame.event = object.value(QStringLiteral("event")).toString();
    frame.channel = object.value(QStringLiteral("channel")).toString();
    frame.rawData = object.value(QStringLiteral("data"));
    // data carries JSON inside a string. rawData keeps the value as sent, and data stays empty
    // when it is not such a string.
    frame.data = QJsonDocument::fromJson(frame.rawData.toString().toUtf8()).object();
    m_frames.append(frame);
}

qsizetype PusherTestClient::indexOf(const QString& event, const QString& channel) const {
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        // An empty channel matches frames of any channel, including frames with none.
        if (m_frames[i].event == event && (channel.isEmpty() || m_frames[i].channel == channel))
            return i;
    }
    return -1;
}

} // namespace velmio::test
