#pragma once

#include <QtGlobal>

namespace velmio::devserver {

// Bounds of the HTTP side, so that slow, idle or oversized clients cannot hold the
// single-threaded server or its file handles.
struct HttpLimits {
    // Open connections at once; further ones get 503 and are closed.
    int maxConnections = 128;
    // A kept-alive connection with no request under way is closed after this.
    int idleTimeoutMs = 30'000;
    // A request must arrive whole (head and body) within this.
    int requestTimeoutMs = 60'000;
    // Request line and headers together.
    qint64 maxHeadBytes = 32 * 1024;
};

} // namespace velmio::devserver
