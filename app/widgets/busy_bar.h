#pragma once

#include <QProgressBar>

namespace velmio {

// A thin progress bar without an end: something is on its way. Hidden until shown.
class BusyBar : public QProgressBar {
public:
    BusyBar(const QString& accessibleName, QWidget* parent = nullptr);
};

} // namespace velmio
