#pragma once

#include <QString>

namespace velmio::devserver {

// One line per event on stderr, starting with the component's tag ("[devserver] ...").
// stdout is kept for the base URL line that the fixtures read.
void logLine(const QString& line);

} // namespace velmio::devserver
