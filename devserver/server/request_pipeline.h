#pragma once

#include "server/http_admission.h"
#include "server/http_reply.h"
#include "server/http_request.h"

namespace velmio::devserver {

class ChangeNotifier;
class Database;
class Router;

// Runs one request: routing, the body limit, a transaction around the handler (undone
// on any error, so a refused request leaves the store as it was), the error answers,
// the change events after commit and one log line.
class RequestPipeline {
public:
    RequestPipeline(Router& router, Database& database, ChangeNotifier& notifier)
        : router_(router)
        , database_(database)
        , notifier_(notifier) {}

    HttpReply handle(HttpRequest& request);
    // What the route of this request head allows: its largest body and, when a body follows,
    // the route's head check (token, tenant, room), so that nobody's body is read for a
    // request that is refused anyway.
    Admission admit(const HttpRequest& request, bool bodyFollows) const;
    // The answer to a request refused before its handler ran (framing, size, time); logged
    // like any other.
    HttpReply refuse(const HttpRequest& request, int status, const QString& message) const;

private:
    HttpReply run(HttpRequest& request);
    // The path as logged: a route whose path holds a secret shows its pattern instead.
    QString logPath(const HttpRequest& request) const;
    Router& router_;
    Database& database_;
    ChangeNotifier& notifier_;
};

} // namespace velmio::devserver
