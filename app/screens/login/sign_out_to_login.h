#pragma once

#include <QCoroTask>
#include <QPointer>

namespace velmio {

class AppRouter;
class ProviderContainer;

// The user's sign-out: ends the session everywhere (push, realtime, server, identity
// provider) and then shows the login screen. Never fails. Screens with a sign-out
// button await it, so they can show progress meanwhile.
QCoro::Task<> signOutToLogin(ProviderContainer& container, QPointer<AppRouter> router);

} // namespace velmio
