#pragma once

#include "first_paint_watcher.h"

namespace velmio::host {

// Plays the user's one click on the named widget as soon as it has first painted (e.g. the
// tenant of the tenant choice), so a benchmark can time start-up up to the screen behind it.
class BenchClicker : public FirstPaintWatcher {
    Q_OBJECT
public:
    using FirstPaintWatcher::FirstPaintWatcher;

protected:
    void firstPainted(QWidget* widget) override;
};

} // namespace velmio::host
