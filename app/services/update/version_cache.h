#pragma once

#include "config/app_config.h"

#include <optional>

namespace velmio {

// The program's own version ("1.0.0+1"), known once start-up has read it.
std::optional<QString> currentVersionCache();

// Reads the version and build number of this build; a missing part leaves the cache empty.
void initCurrentVersionCache(const AppConfig& config);

// For tests: forget what start-up read.
void resetCurrentVersionCache();

} // namespace velmio
