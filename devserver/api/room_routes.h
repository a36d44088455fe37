#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Group rooms: list, detail, creation, settings, deletion and the user's own marks
// (favourite, notification level, order).
class RoomRoutes : public RouteGroup {
public:
    explicit RoomRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply list(const TenantCaller& caller);
    HttpReply detail(HttpRequest& request, const TenantCaller& caller);
    HttpReply create(HttpRequest& request, const TenantCaller& caller);
    HttpReply update(HttpRequest& request, const TenantCaller& caller);
    HttpReply remove(HttpRequest& request, const TenantCaller& caller);
    HttpReply favorite(HttpRequest& request, const TenantCaller& caller);
    HttpReply notifyLevel(HttpRequest& request, const TenantCaller& caller);
    HttpReply reorder(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
