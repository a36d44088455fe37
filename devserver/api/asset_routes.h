#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Pictures made by the server: a user's avatar and a tenant's logo, as SVG with initials
// on a colour taken from the id. Public, like the avatar addresses of a real service.
class AssetRoutes : public RouteGroup {
public:
    explicit AssetRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply avatar(HttpRequest& request);
    HttpReply logo(HttpRequest& request);

    ApiContext& context_;
};

} // namespace velmio::devserver
