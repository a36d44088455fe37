#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Polls: creating one posts its message; votes change the tally.
class PollRoutes : public RouteGroup {
public:
    explicit PollRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply create(HttpRequest& request, const TenantCaller& caller);
    HttpReply vote(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
