#pragma once

#include "realtime/event_name_style.h"
#include "realtime/pusher_server_options.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace velmio::devserver {

// The realtime side's command-line settings: --ws-port N (0 picks a free port; without it
// there is no WebSocket server and channel authorisation answers 403), --event-names
// short|class, --demo-activity and the socket and subscription bounds.
struct RealtimeOptions {
    std::optional<quint16> wsPort;
    EventNameStyle eventNames = EventNameStyle::Short;
    bool demoActivity = false;
    PusherServerOptions bounds; // only its socket and subscription bounds are read

    static void addTo(QCommandLineParser& parser);
    // After the parser ran; none with `error` filled when a value is bad.
    static std::optional<RealtimeOptions> from(const QCommandLineParser& parser, QString& error);
};

} // namespace velmio::devserver
