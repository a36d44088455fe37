#pragma once

#include <QJsonValue>

namespace velmio::devserver {

struct ApiContext;

// The current client versions per platform. With an announced update (--update-archive) its
// version and download address under "macos", the entry every desktop client reads; else
// from "app_versions.json" in the data directory (read on each call, so it can change while
// the server runs). Without the file a built-in value is used; a malformed file gives null
// and a log line.
QJsonValue appVersions(const ApiContext& context);

} // namespace velmio::devserver
