#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace velmio {

// Who is in which presence channel and who is away, fed by the presence frames.
// A user is away when every running copy of theirs says so; before any copy reported,
// the flag from the channel's member list counts (kept under "__initial__").
class RealtimePresence {
public:
    // Called after each change of the away set; `announce` is false on the silent path
    // (a user leaving the presence channel).
    using AwayChanged = std::function<void(bool announce)>;

    explicit RealtimePresence(AwayChanged onAwayChanged);

    // The member list that comes with a subscription to a presence channel.
    void takeMemberList(const QString& channel, const QJsonObject& data, std::optional<qint64> me);
    // Both give the user id, or none when it does not parse (the frame is then a no-op).
    std::optional<qint64> memberAdded(const QString& channel, const QJsonObject& data,
                                      std::optional<qint64> me);
    std::optional<qint64> memberRemoved(const QString& channel, const QJsonObject& data);
    // A "client-status" frame from one of a user's copies, sent by `user` (the frame's
    // sender, none when it names none).
    void deviceStatus(std::optional<qint64> user, const QJsonObject& data);
    void setDeviceStatus(qint64 user, const QString& device, bool away);

    // Members of the app-wide presence channel (empty when not in it).
    QSet<qint64> onlineUsers() const;
    QSet<qint64> awayUsers() const;
    // The away set in the order users entered it.
    const QList<qint64>& awayOrder() const { return m_away; }

private:
    void recomputeUserAway(qint64 user);
    void markInitiallyAway(qint64 user);

    AwayChanged m_onAwayChanged;
    QHash<QString, QSet<qint64>> m_onlineByChannel;
    QHash<qint64, QHash<QString, bool>> m_deviceStatus;
    QList<qint64> m_away;
};

} // namespace velmio
