#pragma once

#include "api/route_table.h"

#include <QString>

namespace velmio::devserver {

struct TenantRecord;
struct UserRecord;

// Pictures made by the server: a user's avatar and a tenant's logo, for those who have one,
// as SVG with initials or as PNG, in a colour taken from the id. Public, like the avatar
// addresses of a real service: the host program fetches notification icons without the
// token, and the ids in the addresses reveal nothing that the pictures do not show.
class AssetRoutes : public RouteGroup {
public:
    explicit AssetRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

    // "/avatars/<id>.<kind>" or "/logos/<id>.<kind>"; empty for one without a picture.
    static QString avatarPath(const UserRecord& user);
    static QString logoPath(const TenantRecord& tenant);

private:
    HttpReply avatar(HttpRequest& request);
    HttpReply logo(HttpRequest& request);

    ApiContext& context_;
};

} // namespace velmio::devserver
