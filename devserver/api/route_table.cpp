/*
 * Registers routes on the Router and wraps user and tenant handlers so the caller is resolved
 * before the handler runs. The wrappers capture only the context, which must outlive the routes.
 */
#include "api/route_table.h"

namespace velmio::devserver {

void RouteTable::open(const QString& method, const QString& path, Handler handler,
                      RouteOptions options) {
    router_.add(method, path, std::move(handler), options);
}

void RouteTable::user(const QString& method, const QString& path, UserHandler handler,
                      RouteOptions options) {
    // Any headCheck passed in through options is replaced here.
    options.headCheck = [&context = context_](const HttpRequest& request) {
        access::checkHead(request, context, false);
    };
    router_.add(
        method, path,
        [&context = context_, handler = std::move(handler)](HttpRequest& request) {
            const Caller caller = access::authenticate(request, context);
            return handler(request, caller);
        },
        options);
}

void RouteTable::tenant(const QString& method, const QString& subpath, TenantHandler handler,
                        RouteOptions options) {
    options.headCheck = [&context = context_](const HttpRequest& request) {
        access::checkHead(request, context, true);
    };
    // The subpath is appended to the tenant prefix, so "/tasks/{taskId:int}" is served at
    // "/api/mobile/{tenant}/tasks/{taskId:int}".
    router_.add(
        method, QStringLiteral("/api/mobile/{tenant}") + subpath,
        [&context = context_, handler = std::move(handler)](HttpRequest& request) {
            const TenantCaller caller = access::enterTenant(request, context);
            return handler(request, caller);
        },
        options);
}

} // namespace velmio::devserver
