#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// What members do to messages besides writing them: read marks and receipts, reactions
// and pins.
class MessageActionRoutes : public RouteGroup {
public:
    explicit MessageActionRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply markRead(HttpRequest& request, const TenantCaller& caller);
    HttpReply receipts(HttpRequest& request, const TenantCaller& caller);
    HttpReply react(HttpRequest& request, const TenantCaller& caller);
    HttpReply pin(HttpRequest& request, const TenantCaller& caller);
    HttpReply pinned(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
