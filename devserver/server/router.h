#pragma once

#include "server/http_reply.h"
#include "server/http_request.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velmio::devserver {

using Handler = std::function<HttpReply(HttpRequest&)>;

struct RouteOptions {
    // Largest body the route accepts; larger ones get 413 before the handler runs.
    qint64 maxBodyBytes = 1 << 20;
    // The path holds a secret (incoming webhooks): the log shows the pattern instead.
    bool secretPath = false;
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

private:
    static bool matchSegments(const Route& route, const QStringList& parts,
                              QHash<QString, QString>& params);
    std::vector<Route> routes_;
};

} // namespace velmio::devserver
