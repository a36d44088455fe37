#pragma once

#include "config/app_config.h"
#include "services/realtime/pusher_outgoing_frame.h"
#include "services/realtime/realtime_channel_auth.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_presence.h"
#include "services/realtime/realtime_timings.h"
#include "services/realtime/realtime_typing.h"
#include "services/realtime/realtime_typing_rechecks.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class QWebSocket;

namespace velmio {

class RealtimeGreeting;
struct PusherFrame;

// The client's one live connection to the Reverb server (Pusher protocol 7 over a
// WebSocket): subscriptions with channel authorisation, keep-alive, reconnection, and what
// the frames mean (server events, presence, away users, typing).
//
// Nothing connects at creation; the first subscription opens the socket. After
// `disconnect` the service never reconnects by itself, and its event and online-users
// streams are closed.
class RealtimeService : public QObject {
    Q_OBJECT

public:
    // Channels are authorised through the API client with the stored token.
    RealtimeService(AppConfig config, ApiClient* api, TokenStorage* tokens,
                    RealtimeTimings timings = {}, QObject* parent = nullptr);
    RealtimeService(AppConfig config, ChannelAuthRequest authRequest, RealtimeTimings timings = {},
                    QObject* parent = nullptr);
    ~RealtimeService() override;

    QCoro::Task<> subscribeRoom(qint64 roomId);
    QCoro::Task<> unsubscribeRoom(qint64 roomId);
    QCoro::Task<> subscribeUser(qint64 userId);
    QCoro::Task<> unsubscribeUser(qint64 userId);
    // Subscribes "presence-online"; a moment later this copy announces its status.
    QCoro::Task<> subscribeOnline();
    // Any channel by name; the shells subscribe room channels this way.
    QCoro::Task<> subscribe(QString channel);
    QCoro::Task<> unsubscribe(QString channel);
    // Final shutdown at logout; always completes normally.
    QCoro::Task<> disconnect();

    // The signed-in user, used for the own frames and to skip the own typing and presence.
    void setUserId(qint64 userId);
    std::optional<qint64> userId() const { return m_userId; }
    // 32 lowercase hex characters, new for every run of the program.
    QString myDeviceId();

    void setMyAway(bool away);
    bool myAway() const { return m_myAway; }
    void sendTyping(qint64 roomId, const QString& userName);
    QMap<qint64, QString> typingUsersForRoom(qint64 roomId) const;
    QSet<qint64> currentOnlineUsers() const { return m_presence.onlineUsers(); }
    QSet<qint64> currentAwayUsers() const { return m_presence.awayUsers(); }

    QUrl socketUrl() const;
    bool isConnected() const { return m_socketId.has_value(); }
    std::optional<QString> socketId() const { return m_socketId; }
    QStringList subscribedChannels() const { return m_subscribed; }
    bool isStopped() const { return m_stopped; }
    bool eventsClosed() const { return m_eventsClosed; }

    // Decodes and dispatches one incoming frame; bad frames are logged and dropped.
    void handleFrame(const QString& raw);

Q_SIGNALS:
    void eventReceived(const velmio::RealtimeEvent& event);
    void onlineUsersChanged(const QSet<qint64>& online);
    void awayUsersChanged(const QSet<qint64>& away);
    void typingChanged(qint64 roomId);
    // The event and online-users streams have ended (after `disconnect`).
    void streamsClosed();
    // A lost connection is back and its channels are subscribed again. Events sent while it
    // was down are gone: listeners reload what they show.
    void resubscribed();

private:
    QCoro::Task<> ensureConnected();
    QCoro::Task<std::optional<ChannelAuthorization>> authForChannel(QString channel);
    void openSocket();
    void abandonSocket();
    void startPing();
    void send(const PusherOutgoingFrame& frame);
    void scheduleReconnect(int generation);
    // One attempt after the reconnect delay; a failed attempt that still holds channels
    // schedules the next.
    void retryReconnect(const QStringList& channels);
    QCoro::Task<> reconnect(QStringList channels);
    QString generateDeviceId() const;

    // Frame handling.
    void dispatch(const PusherFrame& frame);
    void onGreeting(const QJsonObject& data);
    void onMemberList(const QString& channel, const QJsonObject& data);
    void onMemberAdded(const QString& channel, const QJsonObject& data);
    void onMemberRemoved(const QString& channel, const QJsonObject& data);
    void onTyping(const QString& channel, const QJsonObject& data);
    void broadcastMyStatus();
    void emitOnlineUsers();
    void emitAwayUsers(bool announce);

    AppConfig m_config;
    ChannelAuthRequest m_authRequest;
    RealtimeTimings m_timings;

    QPointer<QWebSocket> m_socket;
    int m_socketGeneration = 0; // which socket is current; reports of older ones are stale
    std::optional<QString> m_socketId;
    QTimer m_ping;
    bool m_connecting = false;
    bool m_stopped = false;
    bool m_eventsClosed = false;
    std::shared_ptr<RealtimeGreeting> m_greeting;
    QStringList m_subscribed; // insertion-ordered

    std::optional<qint64> m_userId;
    std::optional<QString> m_myDeviceId;
    bool m_myAway = false;
    RealtimePresence m_presence;
    RealtimeTyping m_typing;
    RealtimeTypingRechecks m_typingRechecks;
};

} // namespace velmio
