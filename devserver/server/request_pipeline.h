#pragma once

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

private:
    HttpReply run(HttpRequest& request, QString& logPath);
    Router& router_;
    Database& database_;
    ChangeNotifier& notifier_;
};

} // namespace velmio::devserver
