#pragma once

#include <QJsonObject>
#include <QString>

namespace velmio::devserver {

// Where the REST side announces every change ("message.sent" on "private-room.12", …).
// The realtime server implements it; without one, events go nowhere.
class EventPublisher {
public:
    virtual ~EventPublisher() = default;
    virtual void publish(const QString& channel, const QString& event, const QJsonObject& data) = 0;

    // The REST side signed `channel` for the socket on behalf of the user's API token, so
    // that the right can be taken back later.
    virtual void granted(const QString& /*socketId*/, const QString& /*channel*/, qint64 /*userId*/,
                         qint64 /*tokenId*/) {}
    // The user lost the right to the channel (removed from the room): their sockets leave it.
    virtual void revokeChannel(const QString& /*channel*/, qint64 /*userId*/) {}
    // The token was revoked (sign-out): sockets it authorised are closed.
    virtual void revokeToken(qint64 /*tokenId*/) {}
};

} // namespace velmio::devserver
