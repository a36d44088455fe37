// velmio-cli login: sign in in the system browser, store the API token and the tenant.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/account_json.h"
#include "commands/browser_auth.h"
#include "commands/commands.h"
#include "services/auth/token_storage.h"
#include "services/platform/device_id.h"
#include "terminal_output.h"

#include <algorithm>
#include <stdexcept>

namespace velmio::cli {

namespace {

QString codesOf(const QList<Tenant>& tenants) {
    QStringList codes;
    for (const Tenant& tenant : tenants)
        codes.append(tenant.code);
    return codes.join(QStringLiteral(", "));
}

bool hasTenant(const QList<Tenant>& tenants, const QString& code) {
    return std::any_of(tenants.cbegin(), tenants.cend(),
                       [&code](const Tenant& t) { return t.code == code; });
}

// The tenant later commands use: the one asked for, else the only one, else the stored
// choice while it still belongs to this account. None when the user has to choose.
QCoro::Task<std::optional<QString>> chooseTenant(CliContext& context, QList<Tenant> tenants) {
    if (context.isSet(QStringLiteral("tenant"))) {
        const QString asked = context.value(QStringLiteral("tenant"));
        if (!hasTenant(tenants, asked))
            throw std::runtime_error(QStringLiteral("signed in, but \"%1\" is not one of the "
                                                    "account's tenants (%2): choose one with "
                                                    "`velmio-cli tenant CODE`")
                                         .arg(asked, codesOf(tenants))
                                         .toStdString());
        co_return asked;
    }
    if (tenants.size() == 1)
        co_return tenants.first().code;
    const std::optional<QString> stored = co_await context.tokens().readTenant();
    if (stored && hasTenant(tenants, *stored))
        co_return stored;
    co_return std::nullopt;
}

QCoro::Task<QJsonValue> login(CliContext& context) {
    BrowserAuth browser(context);
    const AuthResult result =
        co_await browser.service().login(AppConfig::fromBuild().version, machineDeviceId());
    const std::optional<QString> tenant = co_await chooseTenant(context, result.tenants);
    // An empty choice reads as none: a previous account's tenant must not linger.
    co_await context.tokens().writeTenant(tenant.value_or(QString()));
    if (!tenant && !result.tenants.isEmpty()) {
        printError(QStringLiteral("several tenants (%1): choose one with "
                                  "`velmio-cli tenant CODE`")
                       .arg(codesOf(result.tenants)));
    }
    QJsonObject answer = accountJson(result);
    answer.insert(QStringLiteral("tenant"), tenant ? QJsonValue(*tenant) : QJsonValue());
    co_return answer;
}

} // namespace

void registerLoginCommand(CommandRegistry& registry) {
    registry.add({QStringLiteral("login"),
                  QStringLiteral("[--tenant CODE]"),
                  QStringLiteral("Sign in in the system browser and store the token and the "
                                 "tenant (the only one, or --tenant)"),
                  {BrowserAuth::identityOption()},
                  login,
                  false});
}

} // namespace velmio::cli
