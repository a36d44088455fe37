#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

struct ApiContext;

// The announced update: its archive at "/downloads/<file name>", its signature at the same
// address + ".sig" (when the server was given a key) and a short release-notes page. Only
// those exact names are served, from memory: nothing in a request reaches the file system.
class DownloadRoutes : public RouteGroup {
public:
    explicit DownloadRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply download(HttpRequest& request);
    HttpReply releaseNotes();

    ApiContext& context_;
};

} // namespace velmio::devserver
