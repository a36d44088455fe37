/*
 * Signs the user out through the auth state notifier and then sends the router, if it still
 * exists, to "/login". When the current store's outbox holds entries and the asking widget still
 * exists, the user must first confirm, and may decline and keep the session.
 */
#include "screens/login/sign_out_to_login.h"

#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/outbox_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "routing/app_router.h"
#include "widgets/confirm_dialog.h"

#include <QWidget>

namespace velmio {

namespace {

// With no current store key the count is 0, so no question is asked.
qsizetype unsentCount(ProviderContainer& container) {
    const auto key = currentStoreKey(container);
    return key ? container.read(outboxProvider).entries(*key).size() : 0;
}

} // namespace

QCoro::Task<> signOutToLogin(ProviderContainer& container, QPointer<AppRouter> router,
                             QPointer<QWidget> asker) {
    // If the asking widget is gone, the question is skipped and sign-out proceeds.
    if (const qsizetype unsent = unsentCount(container); unsent > 0 && asker) {
        const bool confirmed = co_await ConfirmDialog::ask(
            asker, QStringLiteral("ログアウト"),
            QStringLiteral("送信されていないメッセージが %1 件あります").arg(unsent),
            QStringLiteral("ログアウト"),
            QStringLiteral("ログアウトすると、これらのメッセージは送信されずに削除されます。"));
        // Declining keeps the session and skips navigation.
        if (!confirmed)
            co_return;
    }
    // The container lives as long as the process; the router may not.
    co_await container.read(authStateProvider).logout();
    if (router)
        router->go(QStringLiteral("/login"));
}

} // namespace velmio
