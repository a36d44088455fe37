#pragma once

#include <QAccessible>

class QWidget;

namespace velmio {

// Gives a widget of one of our classes a role for screen readers that its base class does not
// have (a dialog-like page, a notice); its name and description stay the widget's own.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Tells screen readers that the widget's spoken text changed by itself, as a live region's
// does: its name changed, and it is an alert worth saying now.
void announceLiveText(QWidget* widget);

} // namespace velmio
