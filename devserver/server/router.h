#pragma once

#include "server/http_reply.h"
#include "server/http_request.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velmio::devserver {

using Handler = std::function<HttpReply(HttpRequest&)>;

// Checks what a request head alone tells (token, tenant, room), before any body is read;
// throws HttpError like a handler. Captured path values are in the request's params.
using HeadCheck = std::function<void(const HttpRequest&)>;

struct RouteOptions {
    // Largest body the route accepts; larger ones get 413 before the handler runs.
    qint64 maxBodyBytes = 1 << 20;
    // The path holds a secret (incoming webhooks): the log shows the pattern instead.
    bool secretPath = false;
    // Run before the body of a request is read; none: the body is read for the handler.
    HeadCheck headCheck;
};

// Matches method and path against patterns such as "/api/mobile/{tenant}/rooms/{roomId:int}".
// "{name}" takes one non-empty segment, "{name:int}" one made of digits only. Routes are
// tried in the order they were added, so literal routes go before patterns that overlap.
class Router {
public:
    struct Route {
        QString method;
        QString pattern;
        QStringList segments;
        Handler handler;
        RouteOptions options;
    };

    struct Match {
        const Route* route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path, maybe with another method
    };

    void add(const QString& method, const QString& pattern, Handler handler,
             RouteOptions options = {});
    Match match(const QString& method, const QString& path) const;
    // The path as it may be logged: under a route whose path holds a secret (whatever the
    // method, and also below it) only the route's literal part is shown.
    QString loggablePath(const QString& path) const;

private:
    static bool matchSegments(const Route& route, const QStringList& parts,
                              QHash<QString, QString>& params);
    std::vector<Route> routes_;
};

} // namespace velmio::devserver
