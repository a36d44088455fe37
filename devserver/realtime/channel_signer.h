#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio::devserver {

// Signs and checks the "auth" of private and presence subscriptions:
// key + ":" + hex HMAC-SHA256(secret, socket_id + ":" + channel [+ ":" + channel_data]).
// The REST side's broadcasting authorisation signs with it, the WebSocket server checks.
class ChannelSigner {
public:
    ChannelSigner(QString appKey, QByteArray appSecret);

    const QString& appKey() const { return m_appKey; }

    QString sign(const QString& socketId, const QString& channel,
                 const QString& channelData = {}) const;
    bool verify(const QString& auth, const QString& socketId, const QString& channel,
                const QString& channelData = {}) const;

    // The body of a channel authorisation answer, once the user may join: {"auth"} for a
    // private channel; for a presence channel also "channel_data", the JSON text of
    // {"user_id", "user_info"}. None for a malformed socket id or channel name.
    std::optional<QJsonObject> authorization(const QString& socketId, const QString& channel,
                                             qint64 userId, const QJsonObject& userInfo) const;

    // Socket ids are two decimal numbers joined by a dot ("123.456").
    static bool isValidSocketId(const QString& socketId);
    // Letters, digits and "-_=@,.;", at most 200 characters.
    static bool isValidChannelName(const QString& channel);

private:
    QString m_appKey;
    QByteArray m_appSecret;
};

} // namespace velmio::devserver
