#pragma once

#include "api/access.h"
#include "server/router.h"

#include <functional>

namespace velmio::devserver {

struct ApiContext;

// Adds routes with the checks they share: `user` routes need a valid token, `tenant`
// routes (paths under "/api/mobile/{tenant}") also a tenant the caller belongs to.
class RouteTable {
public:
    using UserHandler = std::function<HttpReply(HttpRequest&, const Caller&)>;
    using TenantHandler = std::function<HttpReply(HttpRequest&, const TenantCaller&)>;

    RouteTable(Router& router, ApiContext& context)
        : router_(router)
        , context_(context) {}

    void open(const QString& method, const QString& path, Handler handler,
              RouteOptions options = {});
    void user(const QString& method, const QString& path, UserHandler handler,
              RouteOptions options = {});
    void tenant(const QString& method, const QString& subpath, TenantHandler handler,
                RouteOptions options = {});

private:
    Router& router_;
    ApiContext& context_;
};

// The table may go once the routes are added: they hold only the context.
// A group of routes of one resource; DevServer keeps each group alive as long as its routes.
class RouteGroup {
public:
    virtual ~RouteGroup() = default;
    virtual void install(RouteTable& table) = 0;
};

} // namespace velmio::devserver
