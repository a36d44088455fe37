#pragma once

#include <QFont>
#include <QStringList>

namespace velmio {

// `text` wrapped at `width` into at most `maxLines` lines, the last one cut with an ellipsis
// when the text goes on.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines);

} // namespace velmio
