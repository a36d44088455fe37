/*
 * Serves the Pusher WebSocket protocol: it accepts sockets on /app/<key>, counts them per address,
 * handles subscribe, unsubscribe and client events, and fans frames out through broadcast.
 * Subscriptions live in m_registry, keyed by socket id. Presence traffic is filtered per viewer
 * through sees, which calls an optional scope callback and caches results in m_scopes. Grants
 * recorded per socket let revokeChannel and revokeToken reach exactly the affected sockets. The
 * demo's simulated members hold registry entries under ids with no connection, so they appear in
 * presence but never receive frames.
 */
#include "realtime/pusher_server.h"

#include "realtime/fault_switch.h"

#include "realtime/pusher_connection.h"
#include "realtime/realtime_log.h"
#include "realtime/subscription_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace velmio::devserver {

namespace {

const QString appPathPrefix = QStringLiteral("/app/");

// Public channels never relay client events.
bool allowsClientEvents(const QString& channel) {
    return channel.startsWith(QLatin1String("private-")) ||
           channel.startsWith(QLatin1String("presence-"));
}

// For example, {"a":1} is wrapped as [{"a":1}] and trimmed back to {"a":1}, and the number 5
// becomes "5". Strings pass through verbatim, since they are taken to already hold JSON text.
QString dataAsText(const QJsonValue& data) {
    if (data.isString())
        return data.toString();
    if (data.isUndefined() || data.isNull())
        return QStringLiteral("{}");
    // Any other JSON value: encode it inside an array and take the brackets off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

PusherServer::PusherServer(PusherServerOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_signer(m_options.appKey, m_options.appSecret)
    , m_server(new QWebSocketServer(QStringLiteral("velmio-devserver"),
                                    QWebSocketServer::NonSecureMode, this)) {
    connect(m_server, &QWebSocketServer::newConnection, this, &PusherServer::onNewConnection);
    // Only "down" needs action here; new sockets are turned away in accept while the switch is
    // down, and "up" simply lets accept take them again.
    connect(&FaultSwitch::instance(), &FaultSwitch::realtimeDownChanged, this, [this](bool down) {
        if (!down)
            return;
        // As if the server had gone: every socket ends without a word.
        for (const auto& connection : m_connections.values()) {
            if (connection)
                connection->close(1001, QStringLiteral("Going away"));
        }
    });
}

PusherServer::~PusherServer() {
    // Sockets closing during teardown must not reach a half-destroyed server.
    for (const auto& connection : std::as_const(m_connections)) {
        if (connection)
            connection->disconnect(this);
    }
}

bool PusherServer::listen(const QHostAddress& address, quint16 port) {
    if (!m_server->listen(address, port))
        return false;
    logRealtime(QStringLiteral("listening on ") + baseUrl().toString());
    return true;
}

quint16 PusherServer::port() const {
    return m_server->serverPort();
}

QUrl PusherServer::baseUrl() const {
    QHostAddress host = m_server->serverAddress();
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6)
        host = QHostAddress::LocalHost;
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(host.toString());
    url.setPort(port());
    return url;
}

QString PusherServer::errorString() const {
    return m_server->errorString();
}

void PusherServer::onNewConnection() {
    // Drains every pending socket, since one signal may stand for several connections.
    while (QWebSocket* socket = m_server->nextPendingConnection())
        accept(socket);
}

void PusherServer::accept(QWebSocket* socket) {
    // While realtime is down no PusherConnection is made; the bare socket is aborted and deletes
    // itself once disconnected.
    if (FaultSwitch::instance().realtimeDown()) {
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->abort();
        return;
    }
    auto* connection = new PusherConnection(socket, newSocketId(), m_options.idleTimeout,
                                            m_options.maxFrameBytes, this);
    const QString path = socket->requestUrl().path();
    // The path must be exactly "/app/" followed by the app key; "/app/other" or "/apps/…" is
    // refused with 4001.
    if (!path.startsWith(appPathPrefix) || path.mid(appPathPrefix.size()) != m_signer.appKey()) {
        // A refused connection is never put into m_connections or connected to onClosed; it
        // deletes itself when its socket closes.
        connect(connection, &PusherConnection::closed, connection, &QObject::deleteLater);
        connection->sendError(PusherConnection::unknownApplication,
                              QStringLiteral("Application does not exist"));
        connection->close(PusherConnection::unknownApplication,
                          QStringLiteral("Application does not exist"));
        return;
    }
    // Bounds are checked only after the key, and the counts include accepted sockets only.
    if (overConnectionBounds(connection->peerAddress())) {
        logRealtime(QStringLiteral("too many sockets, one turned away"));
        connect(connection, &PusherConnection::closed, connection, &QObject::deleteLater);
        connection->sendError(PusherConnection::overCapacity, QStringLiteral("Over capacity"));
        connection->close(PusherConnection::overCapacity, QStringLiteral("Over capacity"));
        return;
    }
    // From here on onClosed is what undoes both the map entry and the per-address count.
    m_connections.insert(connection->socketId(), connection);
    ++m_socketsByAddress[connection->peerAddress()];
    connect(
        connection, &PusherConnection::eventReceived, this,
        [this, connection](const QString& event, const QString& channel, const QJsonValue& data) {
            onEvent(connection, event, channel, data);
        });
    connect(connection, &PusherConnection::closed, this,
            [this, connection] { onClosed(connection); });
    logRealtime(QStringLiteral("connected: socket_id=") + connection->socketId());
    connection->sendJson(
        QStringLiteral("pusher:connection_established"), {},
        QJsonObject{{QStringLiteral("socket_id"), connection->socketId()},
                    {QStringLiteral("activity_timeout"), m_options.activityTimeoutSeconds}});
}

bool PusherServer::overConnectionBounds(const QHostAddress& address) const {
    // Uses >=, so the configured maximum is a hard ceiling: with a limit of 100 and 100 sockets
    // open, the 101st is refused.
    return m_connections.size() >= m_options.maxConnections ||
           m_socketsByAddress.value(address) >= m_options.maxConnectionsPerAddress;
}

bool PusherServer::overSubscriptionBounds(const PusherConnection* connection) const {
    // The per-socket count comes from the registry, while the per-address count is kept here by
    // countSubscription.
    return m_registry.channelCount(connection->socketId()) >= m_options.maxSubscriptionsPerSocket ||
           m_subscriptionsByAddress.value(connection->peerAddress()) >=
               m_options.maxSubscriptionsPerAddress;
}

void PusherServer::countSubscription(const QString& socketId, int change) {
    const QPointer<PusherConnection> connection = m_connections.value(socketId);
    // Simulated ids and sockets already removed have no entry, so they change no count.
    if (!connection)
        return; // the demo's simulated members hold no socket
    int& count = m_subscriptionsByAddress[connection->peerAddress()];
    count += change;
    // Entries that reach zero are dropped, so the hash only holds addresses that still have
    // subscriptions.
    if (count <= 0)
        m_subscriptionsByAddress.remove(connection->peerAddress());
}

bool PusherServer::sees(const QString& viewerId, const QString& userId) {
    // Without a scope callback everyone sees everyone, and a user always sees themselves.
    if (!m_presenceScope || viewerId == userId)
        return true;
    // An empty viewer id, such as a subscriber that is not a presence member, sees no other user
    // once scoping is on.
    if (viewerId.isEmpty())
        return false;
    // Scopes are fetched lazily and cached; subscribe overwrites the cached entry of each presence
    // member who joins.
    const auto scopeOf = [this](const QString& id) {
        auto found = m_scopes.find(id);
        if (found == m_scopes.end())
            found = m_scopes.insert(id, m_presenceScope(id));
        return *found;
    };
    return scopeOf(viewerId).intersects(scopeOf(userId));
}

QString PusherServer::newSocketId() const {
    auto* random = QRandomGenerator::system();
    QString id;
    // Two random numbers in 1–999,999,999 joined by a dot, e.g. "123.456", drawn again while the
    // id is already in use.
    do {
        id = QStringLiteral("%1.%2")
                 .arg(random->bounded(1, 1'000'000'000))
                 .arg(random->bounded(1, 1'000'000'000));
    } while (m_connections.contains(id));
    return id;
}

void PusherServer::onEvent(PusherConnection* connection, const QString& event,
                           const QString& channel, const QJsonValue& data) {
    if (event == QLatin1String("pusher:subscribe")) {
        subscribe(connection, data);
    } else if (event == QLatin1String("pusher:unsubscribe")) {
        // Unsubscribe data is parsed like subscribe data, but only the channel is used.
        const auto request = SubscriptionRequest::fromData(data);
        if (request)
            unsubscribe(connection, request->channel);
        else
            connection->sendError(PusherConnection::invalidMessage,
                                  QStringLiteral("Invalid unsubscribe data"));
    } else if (event.startsWith(QLatin1String("client-"))) {
        relayClientEvent(connection, event, channel, data);
    } else {
        connection->sendError(PusherConnection::invalidMessage, QStringLiteral("Unknown event"));
    }
}

void PusherServer::subscribe(PusherConnection* connection, const QJsonValue& data) {
    const auto request = SubscriptionRequest::fromData(data);
    if (!request) {
        connection->sendError(PusherConnection::invalidMessage,
                              QStringLiteral("Invalid subscribe data"));
        return;
    }
    // Authorisation comes before the presence data is parsed, so a bad signature is reported as
    // 4009 and not as a format error.
    if (!isAuthorized(connection, *request)) {
        logRealtime(QStringLiteral("subscription refused: %1 on %2")
                        .arg(connection->socketId(), request->channel));
        connection->sendError(PusherConnection::unauthorized,
                              QStringLiteral("Connection is unauthorized"));
        return;
    }
    std::optional<PresenceMember> member;
    if (request->isPresence()) {
        member = request->presenceMember();
        if (!member) {
            connection->sendError(PusherConnection::invalidMessage,
                                  QStringLiteral("Invalid presence channel data"));
            return;
        }
    }
    // Subscribing again to a channel the socket already has skips the bounds and the counters, but
    // still gets subscription_succeeded.
    const bool fresh = !m_registry.isSubscribed(request->channel, connection->socketId());
    if (fresh && overSubscriptionBounds(connection)) {
        logRealtime(QStringLiteral("subscription refused, too many: %1 on %2")
                        .arg(connection->socketId(), request->channel));
        connection->sendError(PusherConnection::unauthorized,
                              QStringLiteral("Too many subscriptions"));
        return;
    }
    // Replacing any cached scope means sees uses the member's scope as it stands at this join.
    if (member && m_presenceScope)
        m_scopes.insert(member->userId, m_presenceScope(member->userId)); // as of now
    // joined is used only to announce a new presence member to the others.
    const bool joined = m_registry.subscribe(request->channel, connection->socketId(), member);
    if (fresh)
        countSubscription(connection->socketId(), +1);
    logRealtime(
        QStringLiteral("subscribed: %1 to %2").arg(connection->socketId(), request->channel));
    // Only called when member is set, i.e. on presence channels.
    const auto shown = [this, &member](const QString& userId) {
        return sees(member->userId, userId);
    };
    // The presence list is filtered to the users the joining member may see; other channels get an
    // empty object.
    const QJsonObject succeeded = member
                                      ? QJsonObject{{QStringLiteral("presence"),
                                                     m_registry.presence(request->channel, shown)}}
                                      : QJsonObject{};
    connection->sendJson(QStringLiteral("pusher_internal:subscription_succeeded"), request->channel,
                         succeeded);
    // The joining socket is excluded, since it already got the member list.
    if (joined)
        announceJoin(request->channel, *member, connection->socketId());
}

void PusherServer::announceJoin(const QString& channel, const PresenceMember& member,
                                const QString& exceptSocketId) {
    // aboutUserId is the new member, so only viewers who may see that user hear of the join.
    broadcast(channel, QStringLiteral("pusher_internal:member_added"),
              jsonText({{QStringLiteral("user_id"), member.userId},
                        {QStringLiteral("user_info"), member.userInfo}}),
              exceptSocketId, {}, member.userId);
}

void PusherServer::announceLeave(const QString& channel, const std::optional<QString>& userId) {
    // Nothing is announced unless the registry reports a user as gone.
    if (userId) {
        broadcast(channel, QStringLiteral("pusher_internal:member_removed"),
                  jsonText({{QStringLiteral("user_id"), *userId}}), {}, {}, *userId);
    }
}

bool PusherServer::isAuthorized(const PusherConnection* connection,
                                const SubscriptionRequest& request) const {
    // Channels that need no auth, i.e. public ones, pass here.
    if (!request.needsAuth())
        return true;
    // A channel revoked for this socket stays refused, even with a signature that verifies, until
    // granted again clears the mark.
    if (request.auth.isEmpty() ||
        m_revoked.contains(revokedKey(connection->socketId(), request.channel)))
        return false;
    // For presence channels the signature also covers channel_data; for private channels the
    // signed data is empty.
    const QString signedData = request.isPresence() ? request.channelData : QString();
    return m_signer.verify(request.auth, connection->socketId(), request.channel, signedData);
}

void PusherServer::unsubscribe(PusherConnection* connection, const QString& channel) {
    // Leaving a channel the socket is not on does nothing, which keeps the per-address count from
    // going negative.
    if (!m_registry.isSubscribed(channel, connection->socketId()))
        return;
    const std::optional<QString> left = m_registry.unsubscribe(channel, connection->socketId());
    countSubscription(connection->socketId(), -1);
    logRealtime(QStringLiteral("unsubscribed: %1 from %2").arg(connection->socketId(), channel));
    announceLeave(channel, left);
}

void PusherServer::relayClientEvent(PusherConnection* connection, const QString& event,
                                    const QString& channel, const QJsonValue& data) {
    // The sender must itself be subscribed to the channel it sends on.
    if (!allowsClientEvents(channel) || !m_registry.isSubscribed(channel, connection->socketId())) {
        connection->sendError(
            PusherConnection::unauthorized,
            QStringLiteral("Client events need a subscribed private or presence channel"));
        return;
    }
    QJsonObject extra;
    // On presence channels the sender's user id is attached, so receivers know who sent the event.
    const auto userId = m_registry.memberOf(channel, connection->socketId());
    if (userId)
        extra.insert(QStringLiteral("user_id"), *userId);
    // The sender is excluded; the count only feeds the log line.
    const int receivers = broadcast(channel, event, dataAsText(data), connection->socketId(), extra,
                                    userId.value_or(QString()));
    logRealtime(QStringLiteral("client event %1 on %2 from %3 to %4 sockets")
                    .arg(event, channel, connection->socketId())
                    .arg(receivers));
}

void PusherServer::onClosed(PusherConnection* connection) {
    const QString socketId = connection->socketId();
    // Each channel is left through unsubscribe, so counters drop and presence leaves are
    // announced.
    for (const QString& channel : m_registry.channelsOf(socketId))
        unsubscribe(connection, channel);
    m_connections.remove(socketId);
    // The per-address socket count mirrors the increment in accept, and an entry that reaches zero
    // is removed.
    if (--m_socketsByAddress[connection->peerAddress()] <= 0)
        m_socketsByAddress.remove(connection->peerAddress());
    // Grants and revocation marks die with the socket; every mark for it starts with the socket id
    // and a newline.
    m_grants.remove(socketId);
    m_revoked.removeIf([&](const QString& key) { return key.startsWith(socketId + u'\n'); });
    logRealtime(QStringLiteral("disconnected: socket_id=") + socketId);
    // deleteLater, because this runs from the connection's own closed signal.
    connection->deleteLater();
}

void PusherServer::publish(const QString& channel, const QString& event, const QJsonObject& data) {
    // The event name is converted to the configured style before it goes out.
    const QString name = styledEventName(m_options.eventNames, event);
    const int receivers = broadcast(channel, name, jsonText(data));
    logRealtime(QStringLiteral("event %1 on %2 to %3 sockets").arg(name, channel).arg(receivers));
}

QString PusherServer::revokedKey(const QString& socketId, const QString& channel) {
    // For example, socket "1.2" and channel "private-room.12" give "1.2\nprivate-room.12".
    return socketId + u'\n' + channel;
}

void PusherServer::granted(const QString& socketId, const QString& channel, qint64 userId,
                           qint64 tokenId) {
    // Grants for sockets that are not connected are dropped.
    if (!m_connections.contains(socketId))
        return;
    m_grants[socketId].append({channel, userId, tokenId});
    // A fresh grant lifts any earlier revocation of the same channel for this socket.
    m_revoked.remove(revokedKey(socketId, channel));
}

void PusherServer::revokeChannel(const QString& channel, qint64 userId) {
    for (auto it = m_grants.begin(); it != m_grants.end(); ++it) {
        // Removes every grant of this user on the channel; sockets that held none are left alone.
        const qsizetype removed = it->removeIf(
            [&](const Grant& grant) { return grant.channel == channel && grant.userId == userId; });
        if (removed == 0)
            continue;
        const QString& socketId = it.key();
        // The mark is set even when the socket is not subscribed now, so a later subscribe with
        // the old signature is refused.
        m_revoked.insert(revokedKey(socketId, channel));
        const QPointer<PusherConnection> connection = m_connections.value(socketId);
        if (!connection || !m_registry.isSubscribed(channel, socketId))
            continue;
        unsubscribe(connection, channel);
        connection->sendError(PusherConnection::unauthorized,
                              QStringLiteral("Subscription revoked: ") + channel);
        logRealtime(QStringLiteral("subscription revoked: %1 on %2").arg(socketId, channel));
    }
}

void PusherServer::revokeToken(qint64 tokenId) {
    // Sockets are gathered first and closed afterwards, since closing can run onClosed, which
    // edits m_grants; QPointer skips any connection that is already gone.
    QList<QPointer<PusherConnection>> closing;
    for (auto it = m_grants.cbegin(); it != m_grants.cend(); ++it) {
        const bool byToken = std::any_of(
            it->cbegin(), it->cend(), [&](const Grant& grant) { return grant.tokenId == tokenId; });
        if (byToken)
            closing.append(m_connections.value(it.key()));
    }
    for (const QPointer<PusherConnection>& connection : closing) {
        if (!connection)
            continue;
        logRealtime(QStringLiteral("token revoked, closing socket_id=") + connection->socketId());
        connection->sendError(PusherConnection::unauthorized,
                              QStringLiteral("Connection is unauthorized"));
        // The client gets an error frame first and then the close with code 4009.
        connection->close(PusherConnection::unauthorized, QStringLiteral("Token revoked"));
    }
}

namespace {

// Not of the socket id form, so it never meets a real socket's id.
QString simulatedSocketId(const QString& userId) {
    return QStringLiteral("simulated.") + userId;
}

} // namespace

void PusherServer::addSimulatedMember(const QString& channel, const PresenceMember& member) {
    // A join is announced to every real subscriber, none excluded, only when the registry reports
    // a new member.
    if (m_registry.subscribe(channel, simulatedSocketId(member.userId), member))
        announceJoin(channel, member, {});
}

void PusherServer::removeSimulatedMember(const QString& channel, const QString& userId) {
    announceLeave(channel, m_registry.unsubscribe(channel, simulatedSocketId(userId)));
}

// Only real sockets count, since simulated ids never appear in m_connections.
bool PusherServer::hasSocketMember(const QString& channel, const QString& userId) const {
    const QStringList sockets = m_registry.subscribers(channel);
    return std::any_of(sockets.cbegin(), sockets.cend(), [&](const QString& socketId) {
        return m_connections.contains(socketId) && m_registry.memberOf(channel, socketId) == userId;
    });
}

void PusherServer::sendClientEventAs(const QString& userId, const QString& channel,
                                     const QString& event, const QJsonObject& data) {
    QJsonObject extra;
    // user_id is attached on presence channels only, matching what relayClientEvent does for real
    // senders.
    if (channel.startsWith(QLatin1String("presence-")))
        extra.insert(QStringLiteral("user_id"), userId);
    // No socket is excluded, and userId is the subject, so presence scoping applies.
    broadcast(channel, event, jsonText(data), {}, extra, userId);
}

int PusherServer::broadcast(const QString& channel, const QString& event, const QString& dataText,
                            const QString& exceptSocketId, const QJsonObject& extra,
                            const QString& aboutUserId) {
    // While muted nothing is sent and 0 is reported, but registry state still changes.
    if (FaultSwitch::instance().realtimeMuted())
        return 0;
    // Per-viewer filtering applies only to presence channels, and only when the event is about a
    // known user.
    const bool scoped = !aboutUserId.isEmpty() && channel.startsWith(QLatin1String("presence-"));
    int receivers = 0;
    for (const QString& socketId : m_registry.subscribers(channel)) {
        if (socketId == exceptSocketId)
            continue;
        // A subscriber that is not a presence member has an empty viewer id, so it is skipped
        // whenever a scope callback is set.
        if (scoped &&
            !sees(m_registry.memberOf(channel, socketId).value_or(QString()), aboutUserId))
            continue;
        // Simulated subscribers have no connection, so they are neither sent to nor counted.
        if (const QPointer<PusherConnection> target = m_connections.value(socketId)) {
            target->send(event, channel, dataText, extra);
            ++receivers;
        }
    }
    return receivers;
}

} // namespace velmio::devserver
