#pragma once

#include "container/derived_provider.h"
#include "models/app_versions.h"

#include <QString>

#include <optional>

namespace velmio {

// True when the server announces a version of this platform that ranks above `current`.
// The announced minimum plays no part.
bool isUpdateAvailable(const std::optional<AppVersions>& versions,
                       const std::optional<QString>& current);

// Whether the session's announced version is newer than this program (the current-version
// cache); recomputed with every session change. Lights the sidebar's version dot.
extern const DerivedProvider<bool> hasUpdateProvider;

} // namespace velmio
