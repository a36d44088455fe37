#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace velmio::devserver {

class EventPublisher;

// Announces changes on the realtime channels, and grants and revocations of channel rights.
// Both are held until the request's transaction commits (flush) and dropped when it is
// undone (discard), so listeners never hear of a change that did not happen.
class ChangeNotifier {
public:
    void setPublisher(EventPublisher* publisher) { publisher_ = publisher; }

    void messageSent(qint64 roomId, const QJsonObject& message);
    void messageUpdated(qint64 roomId, const QJsonObject& message);
    void messageDeleted(qint64 roomId, qint64 messageId);
    void reactionToggled(qint64 roomId, qint64 messageId, const QJsonArray& reactions);
    void pinToggled(qint64 roomId, qint64 messageId, const QString& pinnedAt, qint64 pinnedBy);
    void tenantUnreadChanged(qint64 userId, const QString& tenantCode, qint64 roomId,
                             qint64 unreadCount);

    void channelGranted(const QString& socketId, const QString& channel, qint64 userId,
                        qint64 tokenId);
    void memberRemoved(qint64 roomId, qint64 userId);
    void tokenRevoked(qint64 tokenId);

    void flush();
    void discard() { pending_.clear(); }

private:
    using Action = std::function<void(EventPublisher&)>;
    void queue(QString channel, QString name, QJsonObject data);
    void queue(Action action);

    EventPublisher* publisher_ = nullptr;
    QList<Action> pending_;
};

} // namespace velmio::devserver
