#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// Incoming webhooks: managed by a group's owners and admins; a POST of {"text": …} to a
// webhook's secret address posts a message in its room by the webhook's bot user.
class WebhookRoutes : public RouteGroup {
public:
    explicit WebhookRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

    static QString incomingPath(const QString& secret);

private:
    HttpReply list(HttpRequest& request, const TenantCaller& caller);
    HttpReply create(HttpRequest& request, const TenantCaller& caller);
    HttpReply remove(HttpRequest& request, const TenantCaller& caller);
    HttpReply receive(HttpRequest& request);
    // The webhook the secret address names; 404 when there is none.
    struct WebhookRecord known(const HttpRequest& request) const;
    QJsonObject json(const struct WebhookRecord& webhook) const;

    ApiContext& context_;
};

} // namespace velmio::devserver
