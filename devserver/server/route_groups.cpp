#include "server/route_groups.h"

#include "api/auth_routes.h"
#include "api/dm_routes.h"
#include "api/member_routes.h"
#include "api/message_action_routes.h"
#include "api/message_routes.h"
#include "api/room_routes.h"
#include "auth/identity_provider.h"

namespace velmio::devserver {

std::vector<std::unique_ptr<RouteGroup>> makeRouteGroups(ApiContext& context,
                                                         const ChannelAuthorizer& authorizer,
                                                         std::function<const ChannelSigner*()> signer) {
    (void)authorizer;
    (void)signer;
    std::vector<std::unique_ptr<RouteGroup>> groups;
    groups.push_back(std::make_unique<IdentityProvider>(context));
    groups.push_back(std::make_unique<AuthRoutes>(context));
    groups.push_back(std::make_unique<RoomRoutes>(context));
    groups.push_back(std::make_unique<DmRoutes>(context));
    groups.push_back(std::make_unique<MemberRoutes>(context));
    groups.push_back(std::make_unique<MessageRoutes>(context));
    groups.push_back(std::make_unique<MessageActionRoutes>(context));
    return groups;
}

} // namespace velmio::devserver
