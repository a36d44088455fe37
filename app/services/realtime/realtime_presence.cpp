/*
 * Tracks membership of each presence channel and the away status of users on the app-wide channel.
 * Member lists and added or removed members update the set for each channel. On the online
 * channel, the away flag in a member's info is stored under a placeholder device key, while
 * client-status frames store a flag for each device. recomputeUserAway derives each user's state
 * from those flags, keeps the ordered list m_away in step, and calls the callback on every change.
 */
#include "services/realtime/realtime_presence.h"

#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_channels.h"

namespace velmio {

namespace {

const QString initialKey = QStringLiteral("__initial__");

bool saysAway(const QJsonValue& info) {
    return info.isObject() && info.toObject().value(QLatin1String("away")) == QJsonValue(true);
}

} // namespace

RealtimePresence::RealtimePresence(AwayChanged onAwayChanged)
    : m_onAwayChanged(std::move(onAwayChanged)) {}

void RealtimePresence::takeMemberList(const QString& channel, const QJsonObject& data,
                                      std::optional<qint64> me) {
    const QJsonValue presence = data.value(QLatin1String("presence"));
    const QJsonValue hash = presence.toObject().value(QLatin1String("hash"));
    // A missing presence object or hash gives an empty member list, which still replaces the
    // channel's previous set.
    const QJsonObject members = hash.isObject() ? hash.toObject() : QJsonObject{};

    QSet<qint64> ids;
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto id = parsePusherId(QStringView(it.key()));
        // Member keys that are not decimal ids are skipped.
        if (!id)
            continue;
        ids.insert(*id);
        // The local user (me) is never marked away from the member list.
        if (RealtimeChannels::isOnline(channel) && id != me && saysAway(it.value()))
            markInitiallyAway(*id);
    }
    m_onlineByChannel.insert(channel, ids);
}

std::optional<qint64> RealtimePresence::memberAdded(const QString& channel, const QJsonObject& data,
                                                    std::optional<qint64> me) {
    const auto user = parsePusherId(data.value(QLatin1String("user_id")));
    if (!user)
        return std::nullopt;
    // operator[] creates the channel's set if no member list has arrived yet.
    m_onlineByChannel[channel].insert(*user);
    if (RealtimeChannels::isOnline(channel) && user != me &&
        saysAway(data.value(QLatin1String("user_info"))))
        markInitiallyAway(*user);
    return user;
}

std::optional<qint64> RealtimePresence::memberRemoved(const QString& channel,
                                                      const QJsonObject& data) {
    const auto user = parsePusherId(data.value(QLatin1String("user_id")));
    if (!user)
        return std::nullopt;
    auto members = m_onlineByChannel.find(channel);
    if (members != m_onlineByChannel.end())
        members->remove(*user);
    // Leaving the online channel forgets all of the user's device flags; the callback gets false,
    // so this removal is not announced.
    if (RealtimeChannels::isOnline(channel)) {
        m_deviceStatus.remove(*user);
        if (m_away.removeOne(*user))
            m_onAwayChanged(false);
    }
    return user;
}

void RealtimePresence::deviceStatus(std::optional<qint64> user, const QJsonObject& data) {
    const QString device = pusherText(data.value(QLatin1String("device_id")));
    const bool away = data.value(QLatin1String("away")) == QJsonValue(true);
    // Status frames with no sender or no device id are ignored.
    if (user && !device.isEmpty())
        setDeviceStatus(*user, device, away);
}

void RealtimePresence::setDeviceStatus(qint64 user, const QString& device, bool away) {
    // Each device's latest flag replaces its previous one.
    m_deviceStatus[user].insert(device, away);
    recomputeUserAway(user);
}

void RealtimePresence::markInitiallyAway(qint64 user) {
    setDeviceStatus(user, initialKey, true);
}

void RealtimePresence::recomputeUserAway(qint64 user) {
    bool away = false;
    const auto devices = m_deviceStatus.constFind(user);
    if (devices != m_deviceStatus.constEnd() && !devices->isEmpty()) {
        bool anyCopy = false;
        bool allAway = true;
        for (auto it = devices->begin(); it != devices->end(); ++it) {
            // The placeholder is skipped so that real device reports outrank it; an initial true
            // plus one device reporting false gives not away.
            if (it.key() == initialKey)
                continue;
            anyCopy = true;
            allAway = allAway && it.value();
        }
        // With no real device the placeholder decides; with devices, every one must say away.
        away = anyCopy ? allAway : devices->value(initialKey, false);
    }

    const bool wasAway = m_away.contains(user);
    if (away == wasAway)
        return;
    if (away)
        m_away.append(user);
    else
        m_away.removeOne(user);
    // Only real transitions reach the callback, always announced.
    m_onAwayChanged(true);
}

QSet<qint64> RealtimePresence::onlineUsers() const {
    return m_onlineByChannel.value(RealtimeChannels::online());
}

QSet<qint64> RealtimePresence::awayUsers() const {
    return QSet<qint64>(m_away.begin(), m_away.end());
}

} // namespace velmio
