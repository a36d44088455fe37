#pragma once

#include "realtime/channel_registry.h"
#include "realtime/channel_signer.h"
#include "realtime/event_publisher.h"
#include "realtime/pusher_server_options.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>

class QWebSocket;
class QWebSocketServer;

namespace velmio::devserver {

class PusherConnection;
struct SubscriptionRequest;

// The WebSocket endpoint "/app/{key}" of the Pusher Channels protocol, version 7: greeting,
// ping/pong, signed private and presence subscriptions, presence member lists, client events
// between subscribers, and the server's own events from publish(). Sockets and subscriptions
// are bounded in all and per client address (PusherServerOptions).
class PusherServer : public QObject, public EventPublisher {
    Q_OBJECT
public:
    // The groups (tenants) a user belongs to. On presence channels a member is shown only to
    // subscribers who share one with it: in the member list, in member_added and
    // member_removed, and as the sender of client events.
    using PresenceScope = std::function<QSet<QString>(const QString& userId)>;

    explicit PusherServer(PusherServerOptions options, QObject* parent = nullptr);
    ~PusherServer() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // The base address clients connect to, such as "ws://127.0.0.1:8766".
    QUrl baseUrl() const;
    QString errorString() const;

    const ChannelSigner& signer() const { return m_signer; }
    // Without a scope every presence member is shown to every subscriber.
    void setPresenceScope(PresenceScope scope) { m_presenceScope = std::move(scope); }

    void publish(const QString& channel, const QString& event, const QJsonObject& data) override;
    void granted(const QString& socketId, const QString& channel, qint64 userId,
                 qint64 tokenId) override;
    void revokeChannel(const QString& channel, qint64 userId) override;
    void revokeToken(qint64 tokenId) override;

    // Users the server itself plays (the demo's simulated activity): present on a presence
    // channel without a socket, and the senders of client events as if from a socket.
    void addSimulatedMember(const QString& channel, const PresenceMember& member);
    void removeSimulatedMember(const QString& channel, const QString& userId);
    // Whether the user is on the presence channel through a real socket.
    bool hasSocketMember(const QString& channel, const QString& userId) const;
    void sendClientEventAs(const QString& userId, const QString& channel, const QString& event,
                           const QJsonObject& data);

private:
    void onNewConnection();
    void accept(QWebSocket* socket);
    QString newSocketId() const;
    void onEvent(PusherConnection* connection, const QString& event, const QString& channel,
                 const QJsonValue& data);
    void subscribe(PusherConnection* connection, const QJsonValue& data);
    bool isAuthorized(const PusherConnection* connection, const SubscriptionRequest& request) const;
    void unsubscribe(PusherConnection* connection, const QString& channel);
    void relayClientEvent(PusherConnection* connection, const QString& event,
                          const QString& channel, const QJsonValue& data);
    void onClosed(PusherConnection* connection);
    void announceJoin(const QString& channel, const PresenceMember& member,
                      const QString& exceptSocketId);
    void announceLeave(const QString& channel, const std::optional<QString>& userId);
    // Sends to every subscriber of the channel but `exceptSocketId` (and, on presence
    // channels, only to those who may see `aboutUserId`); gives how many got it.
    int broadcast(const QString& channel, const QString& event, const QString& dataText,
                  const QString& exceptSocketId = {}, const QJsonObject& extra = {},
                  const QString& aboutUserId = {});
    bool overConnectionBounds(const QHostAddress& address) const;
    bool overSubscriptionBounds(const PusherConnection* connection) const;
    // Whether the presence member `userId` is shown to the member `viewerId`.
    bool sees(const QString& viewerId, const QString& userId);
    void countSubscription(const QString& socketId, int change);

    // Who a socket's channel signatures were given to, so the rights can be taken back.
    struct Grant {
        QString channel;
        qint64 userId = 0;
        qint64 tokenId = 0;
    };
    static QString revokedKey(const QString& socketId, const QString& channel);

    PusherServerOptions m_options;
    QHash<QString, QList<Grant>> m_grants; // by socket id
    // Socket and channel pairs whose signature no longer opens the channel.
    QSet<QString> m_revoked;
    ChannelSigner m_signer;
    QWebSocketServer* m_server;
    ChannelRegistry m_registry;
    QHash<QString, QPointer<PusherConnection>> m_connections;
    QHash<QHostAddress, int> m_socketsByAddress;
    QHash<QHostAddress, int> m_subscriptionsByAddress;
    PresenceScope m_presenceScope;
    QHash<QString, QSet<QString>> m_scopes; // by user id, as of the user's last join
};

} // namespace velmio::devserver
