/*
 * Declares the route group for the mobile auth endpoints. It holds the API context by reference
 * and owns the attempt limiter that the code exchange uses.
 */
#pragma once

#include "api/route_table.h"
#include "auth/attempt_limiter.h"

namespace velmio::devserver {

// Sign-in exchange, account and logout under "/api/mobile/auth/".
class AuthRoutes : public RouteGroup {
public:
    explicit AuthRoutes(ApiContext& context);
    void install(RouteTable& table) override;

private:
    HttpReply exchange(HttpRequest& request);
    HttpReply me(const Caller& caller);
    HttpReply logout(const Caller& caller);
    QJsonObject account(qint64 userId) const;

    ApiContext& context_;
    AttemptLimiter limiter_;
};

} // namespace velmio::devserver
