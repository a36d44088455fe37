/*
 * Holds the program's own version string in a process-wide optional that start-up fills once and
 * later code reads. The value is returned by copy.
 */
#include "services/update/version_cache.h"

namespace velmio {

namespace {
std::optional<QString>& cache() {
    static std::optional<QString> value;
    return value;
}
} // namespace

std::optional<QString> currentVersionCache() {
    return cache();
}

void initCurrentVersionCache(const AppConfig& config) {
    if (config.version.isEmpty() || config.buildNumber.isEmpty()) {
        cache().reset();
        return;
    }
    // E.g. version 1.0.0 and build 1 give 1.0.0+1.
    cache() = config.version + QLatin1Char('+') + config.buildNumber;
}

void resetCurrentVersionCache() {
    cache().reset();
}

} // namespace velmio
