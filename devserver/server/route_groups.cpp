/*
 * Builds the list of route groups the server registers, one instance per API area, all sharing the
 * same ApiContext. The order of the push_back calls is the order in which their routes are tried.
 * That order matters because Router::match returns the first route whose segments and method fit.
 */
#include "server/route_groups.h"

#include "api/asset_routes.h"
#include "api/attachment_routes.h"
#include "api/auth_routes.h"
#include "api/broadcast_auth_route.h"
#include "api/dm_routes.h"
#include "api/download_routes.h"
#include "api/member_routes.h"
#include "api/message_action_routes.h"
#include "api/message_routes.h"
#include "api/poll_routes.h"
#include "api/room_routes.h"
#include "api/search_routes.h"
#include "api/settings_routes.h"
#include "api/task_routes.h"
#include "api/webhook_routes.h"
#include "auth/identity_provider.h"

namespace velmio::devserver {

std::vector<std::unique_ptr<RouteGroup>>
makeRouteGroups(ApiContext& context, const ChannelAuthorizer& authorizer,
                std::function<const ChannelSigner*()> signer) {
    std::vector<std::unique_ptr<RouteGroup>> groups;
    // The identity provider is registered first, so its routes come before any later group's route
    // with the same path and method.
    groups.push_back(std::make_unique<IdentityProvider>(context));
    groups.push_back(std::make_unique<AuthRoutes>(context));
    groups.push_back(std::make_unique<RoomRoutes>(context));
    groups.push_back(std::make_unique<DmRoutes>(context));
    groups.push_back(std::make_unique<MemberRoutes>(context));
    groups.push_back(std::make_unique<MessageRoutes>(context));
    groups.push_back(std::make_unique<MessageActionRoutes>(context));
    groups.push_back(std::make_unique<PollRoutes>(context));
    groups.push_back(std::make_unique<AttachmentRoutes>(context));
    groups.push_back(std::make_unique<WebhookRoutes>(context));
    groups.push_back(std::make_unique<TaskRoutes>(context));
    groups.push_back(std::make_unique<SearchRoutes>(context));
    groups.push_back(std::make_unique<SettingsRoutes>(context));
    // This is the only group given the channel authorizer and the signer getter, and the getter is
    // moved in, so makeRouteGroups keeps no copy of it.
    groups.push_back(std::make_unique<BroadcastAuthRoute>(context, authorizer, std::move(signer)));
    groups.push_back(std::make_unique<AssetRoutes>(context));
    groups.push_back(std::make_unique<DownloadRoutes>(context));
    return groups;
}

} // namespace velmio::devserver
