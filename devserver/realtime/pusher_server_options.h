#pragma once

#include "realtime/event_name_style.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace velmio::devserver {

// Settings of the Pusher protocol server. The time-outs are settings so tests can shorten them.
struct PusherServerOptions {
    QString appKey;
    QByteArray appSecret;
    // Announced in the greeting: clients ping at least this often when otherwise silent.
    int activityTimeoutSeconds = 30;
    // A socket that sends nothing for this long is closed.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(120);
    // Larger text frames are answered with an error and otherwise ignored.
    qsizetype maxFrameBytes = 10000;
    EventNameStyle eventNames = EventNameStyle::Short;
    // Open sockets at once, in all and from one client address; more are refused with
    // "pusher:error" 4100 and closed. On loopback every local program shares 127.0.0.1.
    int maxConnections = 256;
    int maxConnectionsPerAddress = 64;
    // Channels one socket, and all sockets of one address together, may be subscribed to;
    // a subscription over either gets "pusher:error" 4009.
    int maxSubscriptionsPerSocket = 500;
    int maxSubscriptionsPerAddress = 5000;
};

} // namespace velmio::devserver
