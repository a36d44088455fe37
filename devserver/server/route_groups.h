#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace velmio::devserver {

class ChannelAuthorizer;
class ChannelSigner;
class RouteGroup;
struct ApiContext;

// Every route group of the server, in the order their routes are tried.
std::vector<std::unique_ptr<RouteGroup>>
makeRouteGroups(ApiContext& context, const ChannelAuthorizer& authorizer,
                std::function<const ChannelSigner*()> signer);

} // namespace velmio::devserver
