#pragma once

#include <QTimer>
#include <QWidget>

namespace velmio {

// Gives `widget` the keyboard focus once the event loop has shown it: a widget just
// added to a visible layout is shown only then, and a hidden one takes no focus.
inline void focusWhenShown(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] {
        if (widget->isVisible())
            widget->setFocus(Qt::TabFocusReason);
    });
}

} // namespace velmio
