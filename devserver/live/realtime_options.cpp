/*
 * Registers the realtime command-line options and turns the parsed values into a RealtimeOptions.
 * addTo must run before the parser processes the arguments, and from must run afterwards. from
 * stops at the first bad value, fills `error` and returns none. Each of the four bounds keeps its
 * PusherServerOptions default unless the option is given.
 */
#include "live/realtime_options.h"

#include <QCommandLineParser>

namespace velmio::devserver {

void RealtimeOptions::addTo(QCommandLineParser& parser) {
    // Entries with a value name take an argument; the event-names entry also carries the default
    // "short".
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
        {QStringLiteral("ws-max-connections"),
         QStringLiteral("Open WebSockets at once (default 256)."), QStringLiteral("N")},
        {QStringLiteral("ws-connections-per-address"),
         QStringLiteral("Open WebSockets from one client address (default 64)."),
         QStringLiteral("N")},
        {QStringLiteral("ws-subscriptions-per-socket"),
         QStringLiteral("Channels one WebSocket may subscribe to (default 500)."),
         QStringLiteral("N")},
        {QStringLiteral("ws-subscriptions-per-address"),
         QStringLiteral("Channels all WebSockets of one client address may subscribe to"
                        " together (default 5000)."),
         QStringLiteral("N")},
    });
}

namespace {

// A positive whole number option; keeps `target` when the option is absent.
bool readBound(const QCommandLineParser& parser, const char* name, int& target, QString& error) {
    const QString option = QLatin1String(name);
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    // toInt fails on text, on an empty value and on numbers outside int range; zero and negatives
    // are rejected too. For example, --ws-max-connections 0 sets the error and leaves the bound
    // untouched.
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1) {
        error = QStringLiteral("--%1 must be a positive number").arg(option);
        return false;
    }
    target = value;
    return true;
}

} // namespace

std::optional<RealtimeOptions> RealtimeOptions::from(const QCommandLineParser& parser,
                                                     QString& error) {
    RealtimeOptions options;
    if (parser.isSet(QStringLiteral("ws-port"))) {
        bool ok = false;
        // toUInt rejects negatives and text. 65535 is the highest port, and 0 is allowed so the
        // system can pick a free port.
        const uint port = parser.value(QStringLiteral("ws-port")).toUInt(&ok);
        if (!ok || port > 65535) {
            error = QStringLiteral("--ws-port must be a number from 0 to 65535");
            return std::nullopt;
        }
        options.wsPort = static_cast<quint16>(port);
    }
    // This always has a value to parse, because the option defaults to "short".
    const auto style = parseEventNameStyle(parser.value(QStringLiteral("event-names")));
    if (!style) {
        error = QStringLiteral("--event-names knows only: short, class");
        return std::nullopt;
    }
    options.eventNames = *style;
    options.demoActivity = parser.isSet(QStringLiteral("demo-activity"));
    PusherServerOptions& bounds = options.bounds;
    // The || chain stops at the first bad bound, so `error` names only that option.
    if (!readBound(parser, "ws-max-connections", bounds.maxConnections, error) ||
        !readBound(parser, "ws-connections-per-address", bounds.maxConnectionsPerAddress, error) ||
        !readBound(parser, "ws-subscriptions-per-socket", bounds.maxSubscriptionsPerSocket,
                   error) ||
        !readBound(parser, "ws-subscriptions-per-address", bounds.maxSubscriptionsPerAddress,
                   error))
        return std::nullopt;
    // This is checked after every value is parsed, because demo activity publishes over the
    // WebSocket server and needs --ws-port.
    if (options.demoActivity && !options.wsPort) {
        error = QStringLiteral("--demo-activity needs --ws-port");
        return std::nullopt;
    }
    return options;
}

} // namespace velmio::devserver
