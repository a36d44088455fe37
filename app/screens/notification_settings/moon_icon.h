#pragma once

#include <QColor>
#include <QIcon>

namespace velmio {

// The do-not-disturb crescent: filled while the quiet period runs, outlined otherwise.
QIcon moonIcon(const QColor& color, bool filled, int size);

} // namespace velmio
