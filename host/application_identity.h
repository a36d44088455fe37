#pragma once

#include <QString>

namespace velmio {
struct AppConfig;
}

namespace velmio::host {

// Names the program to the desktop: its name, display name, version, and the desktop entry
// it belongs to, installed as "<application id>.desktop". The compositor finds the window's
// icon and launcher through that entry: on Wayland the window's app_id must be its name.
void applyApplicationIdentity(const AppConfig& config);

// The desktop entry's name without its extension ("<application id>"), as notifications and
// the window's app_id name the program.
QString desktopEntryName();

} // namespace velmio::host
