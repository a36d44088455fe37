/*
 * Keeps two indexes in step. Per channel, it holds the subscriber sockets, which socket belongs to
 * which presence user, and a count of each user's sockets; per socket, it holds the set of its
 * channels. subscribe and unsubscribe update both, and a channel's entry is erased when its last
 * subscriber leaves. presence lists members in user-id order, because they are held in a QMap.
 */
#include "realtime/channel_registry.h"

#include <QJsonArray>

namespace velmio::devserver {

bool ChannelRegistry::subscribe(const QString& channel, const QString& socketId,
                                const std::optional<PresenceMember>& member) {
    // A repeat subscribe changes nothing and returns false, so a second request with different
    // member data cannot alter the entry.
    if (isSubscribed(channel, socketId))
        return false;
    Channel& state = m_channels[channel];
    state.subscribers.append(socketId);
    m_channelsBySocket[socketId].insert(channel);
    if (!member)
        return false;
    state.userBySocket.insert(socketId, member->userId);
    // For example, with two sockets of user 7, the first subscribe returns true and the second
    // only raises sockets to 2.
    Member& entry = state.members[member->userId];
    // The first socket's user info stands until the user has left altogether.
    if (entry.sockets++ == 0) {
        entry.info = member->userInfo;
        return true;
    }
    return false;
}

std::optional<QString> ChannelRegistry::unsubscribe(const QString& channel,
                                                    const QString& socketId) {
    auto found = m_channels.find(channel);
    // A socket that is not on the channel leaves everything unchanged and returns none.
    if (found == m_channels.end() || !found->subscribers.removeOne(socketId))
        return std::nullopt;
    auto sockets = m_channelsBySocket.find(socketId);
    if (sockets != m_channelsBySocket.end()) {
        sockets->remove(channel);
        if (sockets->isEmpty())
            m_channelsBySocket.erase(sockets);
    }
    std::optional<QString> left;
    // take yields a null string for a socket that subscribed without member data, so non-presence
    // subscriptions skip the member bookkeeping.
    const QString userId = found->userBySocket.take(socketId);
    if (!userId.isNull()) {
        auto member = found->members.find(userId);
        // Continuing the example, unsubscribing the first socket lowers the count to 1 and returns
        // none; the second lowers it to 0, erases the member and returns 7.
        if (member != found->members.end() && --member->sockets == 0) {
            found->members.erase(member);
            left = userId;
        }
    }
    if (found->subscribers.isEmpty())
        m_channels.erase(found);
    return left;
}

bool ChannelRegistry::isSubscribed(const QString& channel, const QString& socketId) const {
    // value() gives an empty set for an unknown socket, so these lookups never create entries.
    return m_channelsBySocket.value(socketId).contains(channel);
}

QStringList ChannelRegistry::subscribers(const QString& channel) const {
    return m_channels.value(channel).subscribers;
}

QStringList ChannelRegistry::channelsOf(const QString& socketId) const {
    const QSet<QString> channels = m_channelsBySocket.value(socketId);
    return QStringList(channels.cbegin(), channels.cend());
}

std::optional<QString> ChannelRegistry::memberOf(const QString& channel,
                                                 const QString& socketId) const {
    const auto found = m_channels.constFind(channel);
    if (found == m_channels.cend() || !found->userBySocket.contains(socketId))
        return std::nullopt;
    return found->userBySocket.value(socketId);
}

qsizetype ChannelRegistry::channelCount(const QString& socketId) const {
    return m_channelsBySocket.value(socketId).size();
}

QJsonObject ChannelRegistry::presence(const QString& channel,
                                      const std::function<bool(const QString&)>& shown) const {
    QJsonArray ids;
    QJsonObject hash;
    const auto found = m_channels.constFind(channel);
    if (found != m_channels.cend()) {
        for (auto member = found->members.cbegin(); member != found->members.cend(); ++member) {
            if (shown && !shown(member.key()))
                continue;
            ids.append(member.key());
            hash.insert(member.key(), member->info);
        }
    }
    return QJsonObject{{QStringLiteral("ids"), ids},
                       {QStringLiteral("hash"), hash},
                       {QStringLiteral("count"), ids.size()}};
}

} // namespace velmio::devserver
