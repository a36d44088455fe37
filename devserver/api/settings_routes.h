#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// The user's own settings: notification switches per tenant, do-not-disturb, presence
// reports and push registrations.
class SettingsRoutes : public RouteGroup {
public:
    explicit SettingsRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

    // The switches the settings screen shows, with their value when never set.
    static const QList<QPair<QString, bool>>& notificationDefaults();

private:
    HttpReply notifications(const TenantCaller& caller);
    HttpReply updateNotifications(HttpRequest& request, const TenantCaller& caller);
    HttpReply dnd(HttpRequest& request, const Caller& caller);
    HttpReply presence(HttpRequest& request, const Caller& caller);
    HttpReply registerPush(HttpRequest& request, const Caller& caller);
    HttpReply unregisterPush(HttpRequest& request, const Caller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
