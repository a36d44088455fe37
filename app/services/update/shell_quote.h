#pragma once

#include <QString>

namespace velmio {

// `text` as one literal word for a POSIX shell: single-quoted, each ' written as '\''.
// Every path the updater puts into a script goes through here.
QString shellQuote(const QString& text);

} // namespace velmio
