#pragma once

#include <QColor>

namespace velmio {

struct AppTheme;

// A colour role of the theme (`&AppTheme::hint`): a widget that keeps the role rather than
// the colour takes the new one whenever the theme changes.
using ThemeColor = QColor AppTheme::*;

} // namespace velmio
