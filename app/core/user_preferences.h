#pragma once

#include <QSettings>

#include <memory>

namespace velmio {

// The user's preferences of this program (QSettings). Without an organisation set, they are
// filed under the program's own name rather than a shared "Unknown Organization".
std::unique_ptr<QSettings> userPreferences();

} // namespace velmio
