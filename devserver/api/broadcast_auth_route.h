#pragma once

#include "api/route_table.h"

#include <functional>

namespace velmio::devserver {

class ChannelAuthorizer;
class ChannelSigner;

// "/api/mobile/broadcasting/auth": signs a realtime subscription for a channel the caller
// may join. Without a signer (no realtime server wired in) every request gets 403.
class BroadcastAuthRoute : public RouteGroup {
public:
    BroadcastAuthRoute(ApiContext& context, const ChannelAuthorizer& authorizer,
                       std::function<const ChannelSigner*()> signer)
        : context_(context)
        , authorizer_(authorizer)
        , signer_(std::move(signer)) {}
    void install(RouteTable& table) override;

private:
    HttpReply authorize(HttpRequest& request, const Caller& caller);
    bool isAway(qint64 userId) const;

    ApiContext& context_;
    const ChannelAuthorizer& authorizer_;
    std::function<const ChannelSigner*()> signer_;
};

} // namespace velmio::devserver
