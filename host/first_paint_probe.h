#pragma once

#include "first_paint_watcher.h"

namespace velmio::host {

// Once the named widget has first painted, prints
// "first-paint-ns=<monotonic clock> rss-kb=<resident set>" on stdout and ends the program.
class FirstPaintProbe : public FirstPaintWatcher {
    Q_OBJECT
public:
    using FirstPaintWatcher::FirstPaintWatcher;

protected:
    void firstPainted(QWidget* widget) override;
};

} // namespace velmio::host
