// velmio-cli login: sign in in the system browser and store the API token.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/browser_auth.h"
#include "commands/commands.h"
#include "commands/json_output.h"
#include "services/platform/device_id.h"

namespace velmio::cli {

namespace {

QCoro::Task<QJsonValue> login(CliContext& context) {
    BrowserAuth browser(context);
    const AuthResult result =
        co_await browser.service().login(AppConfig::fromBuild().version, machineDeviceId());
    QJsonObject answer;
    answer.insert(QStringLiteral("user"), result.user.toJson());
    answer.insert(QStringLiteral("tenants"), recordsJson(result.tenants));
    co_return answer;
}

} // namespace

void registerLoginCommand(CommandRegistry& registry) {
    registry.add({QStringLiteral("login"),
                  QString(),
                  QStringLiteral("Sign in in the system browser and store the token"),
                  {BrowserAuth::identityOption()},
                  login});
}

} // namespace velmio::cli
