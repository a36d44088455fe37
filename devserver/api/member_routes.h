#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Adding members to a group (owners and admins) and removing them or leaving.
class MemberRoutes : public RouteGroup {
public:
    explicit MemberRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply add(HttpRequest& request, const TenantCaller& caller);
    HttpReply remove(HttpRequest& request, const TenantCaller& caller);
    void handOwnershipOn(qint64 roomId, qint64 leavingUserId);

    ApiContext& context_;
};

} // namespace velmio::devserver
