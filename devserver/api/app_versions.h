#pragma once

#include <QJsonValue>
#include <QString>

namespace velmio::devserver {

// The current client versions per platform, from "app_versions.json" in the data
// directory (read on each call, so it can change while the server runs). Without the
// file a built-in value is used; a malformed file gives null and a log line.
QJsonValue appVersions(const QString& dataDir);

} // namespace velmio::devserver
