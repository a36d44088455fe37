#pragma once

#include "config/app_config.h"
#include "services/realtime/pusher_outgoing_frame.h"
#include "services/realtime/realtime_channel_auth.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_presence.h"
#include "services/realtime/realtime_subscription.h"
#include "services/realtime/realtime_timings.h"
#include "services/realtime/realtime_typing.h"
#include "services/realtime/realtime_typing_rechecks.h"

#include <QCoroTask>
#include <QHash>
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

// One signed-in session's live connection to the Reverb server (Pusher protocol 7 over a
// WebSocket): subscriptions with channel authorisation, keep-alive, reconnection, and what
// the frames mean (server events, presence, away users, typing).
//
// Callers hold channels through `RealtimeSubscription` handles: a channel is subscribed
// while any handle on it lives, and a reconnection subscribes again exactly the channels
// that are held. Nothing connects at creation; the first subscription opens the socket.
// `disconnect` ends the service for good: it never connects again, and its event and
// online-users streams are closed. A new session makes a new service.
class RealtimeService : public QObject {
    Q_OBJECT

public:
    // Largest incoming message (and frame): the protocol's events carry one message or a
    // presence member list, far below it. A larger one closes the socket with 1009 ("message
    // too big") before its body is taken in, and the connection is made anew.
    static constexpr quint64 maxIncomingMessageBytes = 1024 * 1024;

    // Channels are authorised through the API client with the stored token.
    RealtimeService(AppConfig config, ApiClient* api, TokenStorage* tokens,
                    RealtimeTimings timings = {}, QObject* parent = nullptr);
    RealtimeService(AppConfig config, ChannelAuthRequest authRequest, RealtimeTimings timings = {},
                    QObject* parent = nullptr);
    ~RealtimeService() override;

    // Each gives the caller's hold once the channel's subscription has been sent (or has
    // failed, which is logged); a channel already held is not subscribed twice.
    QCoro::Task<RealtimeSubscription> subscribeRoom(qint64 roomId);
    QCoro::Task<RealtimeSubscription> subscribeUser(qint64 userId);
    // "presence-online"; a moment later this copy announces its status.
    QCoro::Task<RealtimeSubscription> subscribeOnline();
    // Give a hold up; the channel is left only when no other hold on it remains.
    QCoro::Task<> unsubscribeRoom(RealtimeSubscription subscription);
    QCoro::Task<> unsubscribeUser(RealtimeSubscription subscription);
    // Final shutdown at logout; always completes normally.
    QCoro::Task<> disconnect();

    // The signed-in user, used for the own frames and to skip the own typing and presence.
    void setUserId(qint64 userId);
    std::optional<qint64> userId() const { return m_userId; }
    // 32 lowercase hex characters, one per run of the program: the sessions of a run share
    // the id their owner hands in; without one the service makes its own.
    QString myDeviceId();
    void setDeviceId(QString deviceId) { m_myDeviceId = std::move(deviceId); }

    void setMyAway(bool away);
    bool myAway() const { return m_myAway; }
    void sendTyping(qint64 roomId, const QString& userName);
    // The room's members by id with their display names (from the room's detail): only
    // members show as typing, under these names; none show before the room's list is known.
    void setRoomMembers(qint64 roomId, QHash<qint64, QString> names);
    // Who is typing in the room now, with the names the member list gives.
    QMap<qint64, QString> typingUsersForRoom(qint64 roomId) const;
    QSet<qint64> currentOnlineUsers() const { return m_presence.onlineUsers(); }
    QSet<qint64> currentAwayUsers() const { return m_presence.awayUsers(); }

    QUrl socketUrl() const;
    bool isConnected() const { return m_socketId.has_value(); }
    std::optional<QString> socketId() const { return m_socketId; }
    // Channels subscribed or on their way, in the order they were asked for.
    QStringList subscribedChannels() const { return m_subscribed; }
    // Channels that some handle holds, in the order they were first held.
    QStringList heldChannels() const { return m_heldOrder; }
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
    // The server greeted a new socket (true), or a connected socket was lost (false).
    void connectionChanged(bool connected);

private:
    friend class RealtimeSubscription;
    RealtimeSubscription hold(const QString& channel);
    void release(const QString& channel);
    QCoro::Task<RealtimeSubscription> subscribeHeld(QString channel);
    QCoro::Task<> subscribeChannel(QString channel);
    void unsubscribeChannel(const QString& channel);
    QCoro::Task<> ensureConnected();
    QCoro::Task<std::optional<ChannelAuthorization>> authForChannel(QString channel);
    void openSocket();
    void abandonSocket();
    void startPing();
    void send(const PusherOutgoingFrame& frame);
    void scheduleReconnect(int generation);
    // One attempt after the reconnect delay; a failed attempt schedules the next while
    // channels are held.
    void retryReconnect();
    QCoro::Task<> reconnect();

    // Frame handling.
    void dispatch(const PusherFrame& frame);
    void onGreeting(const QJsonObject& data);
    void onMemberList(const QString& channel, const QJsonObject& data);
    void onMemberAdded(const QString& channel, const QJsonObject& data);
    void onMemberRemoved(const QString& channel, const QJsonObject& data);
    void onTyping(const QString& channel, std::optional<qint64> user);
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
    bool m_reconnectPending = false;
    QStringList m_subscribed; // insertion-ordered
    // The attempt under way for each channel of m_subscribed; an attempt that is no longer
    // the channel's (left meanwhile, or the connection was lost) sends nothing.
    QHash<QString, quint64> m_attempts;
    quint64 m_attemptSerial = 0;
    QHash<QString, int> m_holds;
    QStringList m_heldOrder;

    std::optional<qint64> m_userId;
    std::optional<QString> m_myDeviceId;
    bool m_myAway = false;
    RealtimePresence m_presence;
    RealtimeTyping m_typing;
    RealtimeTypingRechecks m_typingRechecks;
};

} // namespace velmio
