#pragma once

#include "container/service_provider.h"
#include "container/state_provider.h"

#include <QString>

#include <optional>

namespace velmio {

class AuthStateNotifier;

// The session (who is signed in); watching it follows every change of its state.
extern const ServiceProvider<AuthStateNotifier> authStateProvider;
// The chosen tenant's code, or none.
extern const StateProvider<std::optional<QString>> currentTenantCodeProvider;
// Messages announced by push while the program is in front.
extern const StateProvider<int> unreadCountProvider;
// The message the chat screen should jump to when it opens, or none.
extern const StateProvider<std::optional<qint64>> pendingFocusMessageProvider;

} // namespace velmio
