/*
 * An indeterminate two-pixel progress bar, hidden at first, that takes its accessible name from
 * the caller.
 */
#include "widgets/busy_bar.h"

namespace velmio {

BusyBar::BusyBar(const QString& accessibleName, QWidget* parent)
    : QProgressBar(parent) {
    // A range of 0 to 0 makes Qt show a busy animation with no end.
    setRange(0, 0);
    setFixedHeight(2);
    setTextVisible(false);
    setAccessibleName(accessibleName);
    hide();
}

} // namespace velmio
