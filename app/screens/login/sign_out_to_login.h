#pragma once

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace velmio {

class AppRouter;
class ProviderContainer;

// The user's sign-out: ends the session everywhere (push, realtime, server, identity
// provider) and then shows the login screen. Never fails. Screens with a sign-out
// button await it, so they can show progress meanwhile. When messages still wait in the
// outbox (signing out deletes them with the account's store), the user is asked over
// `asker` first and may keep the session.
QCoro::Task<> signOutToLogin(ProviderContainer& container, QPointer<AppRouter> router,
                             QPointer<QWidget> asker);

} // namespace velmio
