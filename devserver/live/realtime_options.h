#pragma once

#include "realtime/event_name_style.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace velmio::devserver {

// The realtime side's command-line settings: --ws-port N (0 picks a free port; without it
// there is no WebSocket server and channel authorisation answers 403), --event-names
// short|class and --demo-activity.
struct RealtimeOptions {
    std::optional<quint16> wsPort;
    EventNameStyle eventNames = EventNameStyle::Short;
    bool demoActivity = false;

    static void addTo(QCommandLineParser& parser);
    // After the parser ran; none with `error` filled when a value is bad.
    static std::optional<RealtimeOptions> from(const QCommandLineParser& parser, QString& error);
};

} // namespace velmio::devserver
