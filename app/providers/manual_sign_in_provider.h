#pragma once

#include "container/state_provider.h"

#include <QUrl>

#include <optional>

namespace velmio {

// The sign-in address to open by hand when no browser could be started.
extern const StateProvider<std::optional<QUrl>> manualSignInAddressProvider;

// The browser opener of the program: the system browser, falling back to showing
// the sign-in address on the login screen.
void installBrowserFallback(ProviderContainer& container);

} // namespace velmio
