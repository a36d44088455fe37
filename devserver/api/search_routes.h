#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Message search over the caller's rooms of a tenant, and the tenant's user look-up.
class SearchRoutes : public RouteGroup {
public:
    explicit SearchRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply messages(HttpRequest& request, const TenantCaller& caller);
    HttpReply users(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
