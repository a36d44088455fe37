#pragma once

#include <QtGlobal>

namespace velmio::devserver {

// Bounds of the HTTP side, so that slow, idle or oversized clients cannot hold the
// single-threaded server or its file handles.
struct HttpLimits {
    // Open connections at once; further ones get 503 and are closed.
    int maxConnections = 128;
    // Open connections from one client address at once (the server listens on loopback, so
    // every local program shares 127.0.0.1 unless it binds another loopback address).
    int maxConnectionsPerAddress = 64;
    // Request bodies being read, over all connections together; a body that does not fit
    // gets 503 (Retry-After) before it is read.
    qint64 maxBodyMemoryBytes = 64LL * 1024 * 1024;
    // A kept-alive connection with no request under way is closed after this.
    int idleTimeoutMs = 30'000;
    // A request must arrive whole (head and body) within this.
    int requestTimeoutMs = 60'000;
    // Request line and headers together.
    qint64 maxHeadBytes = 32 * 1024;
};

} // namespace velmio::devserver
