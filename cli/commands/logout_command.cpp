// velmio-cli logout: sign out at the server and the identity provider, clear the store.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/browser_auth.h"
#include "commands/commands.h"

namespace velmio::cli {

namespace {

QCoro::Task<QJsonValue> logout(CliContext& context) {
    BrowserAuth browser(context);
    co_await browser.service().logout();
    co_return QJsonValue(QJsonValue::Undefined);
}

} // namespace

void registerLogoutCommand(CommandRegistry& registry) {
    registry.add({QStringLiteral("logout"),
                  QString(),
                  QStringLiteral("Sign out everywhere and forget the stored token"),
                  {BrowserAuth::identityOption()},
                  logout,
                  false});
}

} // namespace velmio::cli
