#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// The DM list (one-to-one, group and self DMs) and starting a one-to-one DM.
class DmRoutes : public RouteGroup {
public:
    explicit DmRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply list(const TenantCaller& caller);
    HttpReply start(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

// The key that makes a one-to-one DM unique in its tenant: both ids, smaller first.
QString directKey(qint64 a, qint64 b);

} // namespace velmio::devserver
