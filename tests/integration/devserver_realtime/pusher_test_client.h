#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <optional>

namespace velmio::test {

// A raw Pusher protocol client over QWebSocket that records every frame it receives.
class PusherTestClient : public QObject {
    Q_OBJECT
public:
    struct Frame {
        QString event;
        QString channel;
        QJsonValue rawData; // "data" as it came: servers send JSON text
        QJsonObject data;   // rawData decoded
        QJsonObject frame;
    };

    explicit PusherTestClient(const QUrl& url, QObject* parent = nullptr);

    // Waits for the greeting and keeps its socket id.
    bool waitGreeting();
    QString socketId() const { return m_socketId; }
    bool isOpen() const { return m_open; }
    int closeCode() const { return m_closeCode; }
    bool waitClosed();

    void sendFrame(const QJsonObject& frame);
    void sendText(const QString& text);
    void sendBinary(const QByteArray& bytes) { m_socket.sendBinaryMessage(bytes); }
    void sendEvent(const QString& event, const QString& channel, const QJsonObject& data);
    void subscribe(const QString& channel, const QString& auth = {},
                   const QString& channelData = {});
    void unsubscribe(const QString& channel);

    // Takes the first received frame with that event (and channel, when given), waiting a bound.
    std::optional<Frame> take(const QString& event, const QString& channel = {});
    // Pings and takes the pong: every frame the server sent before it has arrived by then.
    bool sync();
    bool hasPending(const QString& event, const QString& channel = {}) const;
    const QList<Frame>& pending() const { return m_frames; }

private:
    void onText(const QString& text);
    qsizetype indexOf(const QString& event, const QString& channel) const;

    QWebSocket m_socket;
    QList<Frame> m_frames;
    QString m_socketId;
    bool m_open = false;
    bool m_everOpened = false;
    int m_closeCode = 0;
};

} // namespace velmio::test
