#pragma once

class QWidget;

namespace velmio {

class AppRouter;
class ProviderContainer;

// The signed-in frame's room keys: Ctrl+K opens the quick switcher, Alt+Up/Down go to the
// previous/next room in the sidebar's order and Alt+Shift+Up/Down to the previous/next room
// with unread messages. Each is a named action of `shell`, so assistive tools find it too.
void addSwitcherShortcuts(QWidget* shell, ProviderContainer& container, AppRouter* router);

} // namespace velmio
