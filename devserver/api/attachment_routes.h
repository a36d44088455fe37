#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// A room's files, an attachment's content (members only) and deleting an attachment.
class AttachmentRoutes : public RouteGroup {
public:
    explicit AttachmentRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply files(HttpRequest& request, const TenantCaller& caller);
    HttpReply content(HttpRequest& request, const TenantCaller& caller);
    HttpReply remove(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
