// velmio-cli type ROOM: sends one typing notice in a room.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/realtime_cli_session.h"

#include <stdexcept>

namespace velmio::cli {

namespace {

QCoro::Task<QJsonValue> type(CliContext& context) {
    const qint64 room = context.idArgument(0, "ROOM");
    RealtimeCliSession session = co_await RealtimeCliSession::open(context);
    RealtimeService& realtime = *session.realtime;
    const RealtimeSubscription held = co_await realtime.subscribeRoom(room);
    if (realtime.subscribedChannels().isEmpty())
        throw std::runtime_error("could not subscribe to the room's channel");
    realtime.sendTyping(room, session.userName);
    // Frames leave in order: the notice goes out before the unsubscription and the close.
    co_await realtime.disconnect();
    co_return QJsonObject{{QStringLiteral("room"), room},
                          {QStringLiteral("user_id"), session.userId},
                          {QStringLiteral("user_name"), session.userName}};
}

} // namespace

void registerTypeCommand(CommandRegistry& registry) {
    registry.add(
        {QStringLiteral("type"),
         QStringLiteral("ROOM"),
         QStringLiteral("Send a typing notice in a room."),
         {{RealtimeCliSession::realtimeOption,
           QStringLiteral("Real-time server (default: the build's)."), QStringLiteral("URL")}},
         type});
}

} // namespace velmio::cli
