/*
 * Declares the message route group and the limits that its handlers share.
 */
#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

// A room's timeline: pages, posting (text, quote, files), editing and deleting.
class MessageRoutes : public RouteGroup {
public:
    explicit MessageRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

    static constexpr int pageLimit = 50;
    // The same limit applies to JSON bodies, multipart bodies and edits.
    static constexpr int maxBodyLength = 10000;
    // 25 << 20 = 26,214,400 bytes, the limit given to the POST route.
    static constexpr qint64 maxUploadBytes = 25 << 20;

private:
    HttpReply page(HttpRequest& request, const TenantCaller& caller);
    HttpReply post(HttpRequest& request, const TenantCaller& caller);
    HttpReply edit(HttpRequest& request, const TenantCaller& caller);
    HttpReply remove(HttpRequest& request, const TenantCaller& caller);

    ApiContext& context_;
};

} // namespace velmio::devserver
