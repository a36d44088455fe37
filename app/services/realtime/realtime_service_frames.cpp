// What incoming frames mean, and the client's own presence and typing frames.
#include "services/realtime/realtime_service.h"

#include "core/log.h"
#include "core/log_text.h"
#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_greeting.h"

#include <QJsonDocument>

namespace velmio {

namespace {

const LogTag rtLog("[Realtime]");

QString idList(const QList<qint64>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

void RealtimeService::handleFrame(const QString& raw) {
    try {
        const auto frame = PusherFrame::decode(raw);
        if (frame)
            dispatch(*frame);
    } catch (const std::exception& e) {
        rtLog(QStringLiteral("parse failed: ") + QString::fromUtf8(e.what()) +
              QStringLiteral(" raw=") + logtext::outside(raw));
    }
}

void RealtimeService::dispatch(const PusherFrame& frame) {
    const QString& event = frame.event;
    const QString& channel = frame.channel;
    const QJsonObject& data = frame.data;
    const bool presenceChannel = RealtimeChannels::isPresence(channel);
    if (event == QLatin1String("pusher:connection_established")) {
        onGreeting(data);
    } else if (event == QLatin1String("pusher:pong")) {
        // The keep-alive is one-sided; answers are not checked.
    } else if (event == QLatin1String("pusher:error")) {
        rtLog(QStringLiteral("pusher error: ") +
              logtext::outside(
                  QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))));
    } else if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        rtLog(QStringLiteral("subscribed: ") + channel);
        if (presenceChannel)
            onMemberList(channel, data);
    } else if (event == QLatin1String("pusher_internal:member_added")) {
        if (presenceChannel)
            onMemberAdded(channel, data);
    } else if (event == QLatin1String("pusher_internal:member_removed")) {
        if (presenceChannel)
            onMemberRemoved(channel, data);
    } else if (event == QLatin1String("client-typing") && RealtimeChannels::isRoom(channel)) {
        onTyping(channel, frame.sender());
    } else if (event == QLatin1String("client-status") && RealtimeChannels::isOnline(channel)) {
        m_presence.deviceStatus(frame.sender(), data);
    } else if (!channel.isEmpty() && !m_eventsClosed) {
        // Frames without a channel (a server "pusher:ping" among them) are dropped.
        Q_EMIT eventReceived(RealtimeEvent{channel, event, data});
    }
}

void RealtimeService::onGreeting(const QJsonObject& data) {
    const QJsonValue id = data.value(QLatin1String("socket_id"));
    if (id.isNull() || id.isUndefined())
        m_socketId.reset();
    else
        m_socketId = pusherText(id);
    rtLog(QStringLiteral("connected: socket_id=") + m_socketId.value_or(QStringLiteral("null")));
    if (m_greeting && !m_greeting->isSettled())
        m_greeting->complete();
    if (m_socketId)
        Q_EMIT connectionChanged(true);
}

void RealtimeService::onMemberList(const QString& channel, const QJsonObject& data) {
    m_presence.takeMemberList(channel, data, m_userId);
    emitOnlineUsers();
}

void RealtimeService::onMemberAdded(const QString& channel, const QJsonObject& data) {
    if (!m_presence.memberAdded(channel, data, m_userId))
        return;
    emitOnlineUsers();
    // The newcomer (maybe another copy of this user) learns this copy's status.
    if (RealtimeChannels::isOnline(channel))
        broadcastMyStatus();
}

void RealtimeService::onMemberRemoved(const QString& channel, const QJsonObject& data) {
    if (m_presence.memberRemoved(channel, data))
        emitOnlineUsers();
}

void RealtimeService::onTyping(const QString& channel, std::optional<qint64> user) {
    const auto room = RealtimeChannels::roomIdOf(channel);
    // Room channels are private: the server names no sender there, so the notice's own
    // "user_id" counts, and only the room's members show. A notice naming this user is
    // someone else's (the own copies' notices never come back), and "user_name" is not
    // taken: names come from the members.
    if (!room || !user || user == m_userId)
        return;
    m_typing.record(*room, *user, m_timings.nowMs());
    Q_EMIT typingChanged(*room);
    m_typingRechecks.add(*room);
}

void RealtimeService::setRoomMembers(qint64 roomId, QHash<qint64, QString> names) {
    m_typing.setMembers(roomId, std::move(names));
    Q_EMIT typingChanged(roomId);
}

QMap<qint64, QString> RealtimeService::typingUsersForRoom(qint64 roomId) const {
    return m_typing.usersForRoom(roomId, m_timings.nowMs());
}

void RealtimeService::sendTyping(qint64 roomId, const QString& userName) {
    if (!m_userId || !m_subscribed.contains(RealtimeChannels::room(roomId)))
        return;
    send(PusherOutgoingFrame::clientTyping(roomId, *m_userId, userName));
}

void RealtimeService::setMyAway(bool away) {
    if (away == m_myAway)
        return;
    m_myAway = away;
    broadcastMyStatus();
}

void RealtimeService::broadcastMyStatus() {
    if (!m_userId)
        return;
    // The server does not echo client events, so the own entry is kept here.
    m_presence.setDeviceStatus(*m_userId, myDeviceId(), m_myAway);
    if (!m_subscribed.contains(RealtimeChannels::online()))
        return;
    send(PusherOutgoingFrame::clientStatus(*m_userId, myDeviceId(), m_myAway));
}

void RealtimeService::emitOnlineUsers() {
    if (!m_eventsClosed)
        Q_EMIT onlineUsersChanged(m_presence.onlineUsers());
}

void RealtimeService::emitAwayUsers(bool announce) {
    if (announce)
        rtLog(QStringLiteral("awayUsers updated: ") + idList(m_presence.awayOrder()));
    Q_EMIT awayUsersChanged(m_presence.awayUsers());
}

} // namespace velmio
