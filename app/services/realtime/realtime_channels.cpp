/*
 * Builds and recognises channel names from fixed prefixes: private room and user channels followed
 * by a decimal id, and one presence channel shared across the app.
 */
#include "services/realtime/realtime_channels.h"

#include "services/realtime/pusher_frame.h"

namespace velmio {

namespace {

constexpr QLatin1String roomPrefix("private-room.");
constexpr QLatin1String userPrefix("private-user.");
constexpr QLatin1String presencePrefix("presence-");
constexpr QLatin1String onlineName("presence-online");

} // namespace

QString RealtimeChannels::room(qint64 roomId) {
    return roomPrefix + QString::number(roomId);
}

QString RealtimeChannels::user(qint64 userId) {
    return userPrefix + QString::number(userId);
}

QString RealtimeChannels::online() {
    return QString(onlineName);
}

std::optional<qint64> RealtimeChannels::roomIdOf(QStringView channel) {
    if (!isRoom(channel))
        return std::nullopt;
    // The rest after the prefix must parse as an id, so "private-room.12" gives 12 and
    // "private-room.x" gives none.
    return parsePusherId(channel.mid(roomPrefix.size()));
}

bool RealtimeChannels::isRoom(QStringView channel) {
    return channel.startsWith(roomPrefix);
}

bool RealtimeChannels::isPresence(QStringView channel) {
    return channel.startsWith(presencePrefix);
}

bool RealtimeChannels::isOnline(QStringView channel) {
    // This is an exact match: other "presence-" channels pass isPresence but not isOnline.
    return channel == onlineName;
}

} // namespace velmio
