/*
 * Decides channel joins from the channel name alone. A name with a room or user prefix must be
 * followed by a plain ASCII decimal id. A room channel then needs a stored membership, and a user
 * channel needs the caller's own id. Any name that does not parse gives 0 and falls through to
 * refusal.
 */
#include "auth/channel_authorizer.h"

#include "store/stores.h"

namespace velmio::devserver {

namespace {

// The decimal id after `prefix`, or 0 when the rest is not a plain positive number.
qint64 idAfter(const QString& channel, QLatin1String prefix) {
    if (!channel.startsWith(prefix))
        return 0;
    const QString rest = channel.mid(prefix.size());
    // At most 18 digits always fits in qint64, whose maximum has 19 digits, so toLongLong cannot
    // overflow.
    if (rest.isEmpty() || rest.size() > 18)
        return 0;
    for (const QChar c : rest) {
        // isDigit also accepts non-ASCII digits such as Arabic-Indic ones, and the code-point test
        // excludes them.
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    }
    // "private-room.42" gives 42. "private-room.0" gives 0, which the callers' > 0 tests refuse.
    return rest.toLongLong();
}

} // namespace

bool ChannelAuthorizer::mayJoin(qint64 userId, const QString& channel) const {
    if (channel == QLatin1String("presence-online"))
        return true;
    if (const qint64 roomId = idAfter(channel, QLatin1String("private-room.")); roomId > 0)
        return stores_.rooms.membership(roomId, userId).has_value();
    if (const qint64 owner = idAfter(channel, QLatin1String("private-user.")); owner > 0)
        return owner == userId;
    return false;
}

} // namespace velmio::devserver
