#include "live/realtime_options.h"

#include <QCommandLineParser>

namespace velmio::devserver {

void RealtimeOptions::addTo(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("ws-port"),
         QStringLiteral("WebSocket (Pusher protocol 7) port; 0 picks a free one. The second"
                        " stdout line is its base address."),
         QStringLiteral("N")},
        {QStringLiteral("event-names"),
         QStringLiteral("Names of server events: short (message.sent) or class"
                        " (App\\Events\\Chat\\MessageSent)."),
         QStringLiteral("STYLE"), QStringLiteral("short")},
        {QStringLiteral("demo-activity"),
         QStringLiteral("Seeded users come online, type and post now and then.")},
    });
}

std::optional<RealtimeOptions> RealtimeOptions::from(const QCommandLineParser& parser,
                                                     QString& error) {
    RealtimeOptions options;
    if (parser.isSet(QStringLiteral("ws-port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("ws-port")).toUInt(&ok);
        if (!ok || port > 65535) {
            error = QStringLiteral("--ws-port must be a number from 0 to 65535");
            return std::nullopt;
        }
        options.wsPort = static_cast<quint16>(port);
    }
    const auto style = parseEventNameStyle(parser.value(QStringLiteral("event-names")));
    if (!style) {
        error = QStringLiteral("--event-names knows only: short, class");
        return std::nullopt;
    }
    options.eventNames = *style;
    options.demoActivity = parser.isSet(QStringLiteral("demo-activity"));
    if (options.demoActivity && !options.wsPort) {
        error = QStringLiteral("--demo-activity needs --ws-port");
        return std::nullopt;
    }
    return options;
}

} // namespace velmio::devserver
