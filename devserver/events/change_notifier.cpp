/*
 * Buffers realtime announcements as closures over an EventPublisher and runs them only when flush
 * is called, so a caller can drop them with discard when its work is undone. Each event method
 * builds a channel name, event name and JSON payload and wraps a publish call; grant and
 * revocation methods wrap the matching publisher calls instead. Room events go to the room's
 * private channel, and unread counts go to the user's private channel.
 */
#include "events/change_notifier.h"

#include "realtime/event_publisher.h"

namespace velmio::devserver {

namespace {

QString roomChannel(qint64 roomId) {
    return QStringLiteral("private-room.%1").arg(roomId);
}

} // namespace

void ChangeNotifier::queue(Action action) {
    // With no publisher set nothing is kept, so events queued while the realtime server is off are
    // lost rather than replayed later.
    if (publisher_ != nullptr)
        pending_.append(std::move(action));
}

void ChangeNotifier::queue(QString channel, QString name, QJsonObject data) {
    // The arguments are moved into the closure, which holds them until flush runs it.
    queue([channel = std::move(channel), name = std::move(name), data = std::move(data)](
              EventPublisher& publisher) { publisher.publish(channel, name, data); });
}

void ChangeNotifier::channelGranted(const QString& socketId, const QString& channel, qint64 userId,
                                    qint64 tokenId) {
    queue(
        [=](EventPublisher& publisher) { publisher.granted(socketId, channel, userId, tokenId); });
}

void ChangeNotifier::memberRemoved(qint64 roomId, qint64 userId) {
    queue([channel = roomChannel(roomId), userId](EventPublisher& publisher) {
        publisher.revokeChannel(channel, userId);
    });
}

void ChangeNotifier::tokenRevoked(qint64 tokenId) {
    queue([tokenId](EventPublisher& publisher) { publisher.revokeToken(tokenId); });
}

void ChangeNotifier::messageSent(qint64 roomId, const QJsonObject& message) {
    queue(roomChannel(roomId), QStringLiteral("message.sent"),
          {{QStringLiteral("message"), message}});
}

void ChangeNotifier::messageUpdated(qint64 roomId, const QJsonObject& message) {
    queue(roomChannel(roomId), QStringLiteral("message.updated"),
          {{QStringLiteral("message"), message}});
}

void ChangeNotifier::messageDeleted(qint64 roomId, qint64 messageId) {
    queue(roomChannel(roomId), QStringLiteral("message.deleted"),
          {{QStringLiteral("message_id"), messageId}, {QStringLiteral("chat_room_id"), roomId}});
}

void ChangeNotifier::reactionToggled(qint64 roomId, qint64 messageId, const QJsonArray& reactions) {
    queue(roomChannel(roomId), QStringLiteral("reaction.toggled"),
          {{QStringLiteral("message_id"), messageId}, {QStringLiteral("reactions"), reactions}});
}

void ChangeNotifier::pinToggled(qint64 roomId, qint64 messageId, const QString& pinnedAt,
                                qint64 pinnedBy) {
    queue(roomChannel(roomId), QStringLiteral("pin.toggled"),
          {{QStringLiteral("message_id"), messageId},
           {QStringLiteral("pinned_at"), pinnedAt.isEmpty() ? QJsonValue() : QJsonValue(pinnedAt)},
           {QStringLiteral("pinned_by"), pinnedBy == 0 ? QJsonValue() : QJsonValue(pinnedBy)}});
}

void ChangeNotifier::tenantUnreadChanged(qint64 userId, const QString& tenantCode, qint64 roomId,
                                         qint64 unreadCount) {
    queue(QStringLiteral("private-user.%1").arg(userId), QStringLiteral("tenant.unread.changed"),
          {{QStringLiteral("tenant_code"), tenantCode},
           {QStringLiteral("room_id"), roomId},
           {QStringLiteral("unread_count"), unreadCount}});
}

void ChangeNotifier::flush() {
    // The list is swapped out before any action runs, so actions queued during flush go to a fresh
    // list for the next flush, and the list is emptied even when no publisher is set.
    const QList<Action> actions = std::exchange(pending_, {});
    if (publisher_ == nullptr)
        return;
    for (const Action& action : actions)
        action(*publisher_);
}

} // namespace velmio::devserver
