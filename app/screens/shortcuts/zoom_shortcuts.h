#pragma once

class QWidget;

namespace velmio {

class ThemeService;

// Ctrl+= (or Ctrl++) enlarges the text, Ctrl+- reduces it and Ctrl+0 resets it, anywhere in
// `shell`; the frame's shortcut help lists them.
void addZoomShortcuts(QWidget* shell, ThemeService& theme);

} // namespace velmio
