#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace velmio {

// The one place that knows how channel names are formed: a room's and a user's private
// channel, and the app-wide presence channel.
class RealtimeChannels {
public:
    static QString room(qint64 roomId);
    static QString user(qint64 userId);
    static QString online();

    // The room of a "private-room." channel, or none for any other name.
    static std::optional<qint64> roomIdOf(QStringView channel);
    static bool isRoom(QStringView channel);
    static bool isPresence(QStringView channel);
    static bool isOnline(QStringView channel);
};

} // namespace velmio
