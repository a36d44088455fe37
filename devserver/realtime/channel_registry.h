#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmio::devserver {

// A user on a presence channel, as the subscription's channel_data names them.
struct PresenceMember {
    QString userId;
    QJsonObject userInfo;
};

// Who is subscribed to which channel, and the members of presence channels. A member counts
// once however many sockets of that user are on the channel.
class ChannelRegistry {
public:
    // Adds the socket to the channel; true when it makes `member` newly present there.
    // A socket already on the channel keeps its subscription as it was.
    bool subscribe(const QString& channel, const QString& socketId,
                   const std::optional<PresenceMember>& member = std::nullopt);
    // Removes the socket; gives the user id whose last socket this was on a presence channel.
    std::optional<QString> unsubscribe(const QString& channel, const QString& socketId);

    bool isSubscribed(const QString& channel, const QString& socketId) const;
    QStringList subscribers(const QString& channel) const;
    QStringList channelsOf(const QString& socketId) const;
    std::optional<QString> memberOf(const QString& channel, const QString& socketId) const;
    // How many channels the socket is subscribed to.
    qsizetype channelCount(const QString& socketId) const;
    // {"ids": [...], "hash": {id: info}, "count": n}, of the members `shown` lets through
    // (all without it).
    QJsonObject presence(const QString& channel,
                         const std::function<bool(const QString& userId)>& shown = {}) const;

private:
    struct Member {
        QJsonObject info;
        int sockets = 0;
    };
    struct Channel {
        QStringList subscribers;
        QHash<QString, QString> userBySocket;
        QMap<QString, Member> members;
    };

    QHash<QString, Channel> m_channels;
    QHash<QString, QSet<QString>> m_channelsBySocket;
};

} // namespace velmio::devserver
