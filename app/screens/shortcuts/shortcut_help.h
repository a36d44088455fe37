#pragma once

class QWidget;

namespace velmio {

// Ctrl+/ (and the sidebar's button, through the action "shortcutHelpAction") opens the list
// of the frame's shortcuts. Add it after the other actions of `shell`.
void addShortcutHelp(QWidget* shell);

// Runs the shortcut help of the frame that holds `widget`, if there is one.
void openShortcutHelp(QWidget* widget);

} // namespace velmio
