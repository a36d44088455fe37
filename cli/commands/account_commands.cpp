// The account and its settings: me, tenant, settings, dnd, presence.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/account_json.h"
#include "commands/commands.h"
#include "services/api/api_answer.h"
#include "services/api/api_client.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/token_storage.h"
#include "services/platform/device_id.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <stdexcept>

namespace velmio::cli {

namespace {

// Shared by me and tenant, so both read the same account data, including its tenant list.
QCoro::Task<AuthResult> fetchAccount(CliContext& context) {
    const ApiResponse response = co_await context.api().get(QStringLiteral("/api/mobile/auth/me"));
    co_return AuthResult::fromJson(answer::object(response));
}

QCoro::Task<QJsonValue> me(CliContext& context) {
    co_return accountJson(co_await fetchAccount(context));
}

// Chooses the tenant that later commands use when no --tenant is given.
QCoro::Task<QJsonValue> tenant(CliContext& context) {
    // Read before the request, so a missing CODE fails as a usage error without a network call.
    const QString code = context.argument(0, "CODE");
    const AuthResult account = co_await fetchAccount(context);
    QStringList codes;
    for (const Tenant& t : account.tenants)
        codes.append(t.code);
    // The code must match one of the account's codes exactly; for instance "x" against tenants a
    // and b fails with the list "a, b".
    if (!codes.contains(code))
        throw std::runtime_error(QStringLiteral("\"%1\" is not one of the account's tenants (%2)")
                                     .arg(code, codes.join(QStringLiteral(", ")))
                                     .toStdString());
    // Only a code from the account is stored; a keyring failure on this write is caught by the
    // runner's reporter after the command returns.
    co_await context.tokens().writeTenant(code);
    co_return QJsonObject{{QStringLiteral("tenant"), code}};
}

// Every notification setting is a switch.
bool settingValue(const QString& text) {
    // Matching is exact and case sensitive, so "True" or "1" is a usage error.
    if (text == QLatin1String("true") || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("off"))
        return false;
    throw UsageError("VALUE must be true or false");
}

QCoro::Task<QJsonValue> settings(CliContext& context) {
    // get needs only the tenant; set reads KEY and VALUE first, so argument errors show up before
    // the tenant lookup, which may read the keyring.
    const QString action = context.argument(0, "get or set");
    if (action == QLatin1String("get")) {
        const QString tenant = co_await context.tenant();
        co_return (co_await context.service().fetchNotificationSettings(tenant)).toJson();
    }
    if (action != QLatin1String("set"))
        throw UsageError("settings takes get or set");
    const QString key = context.argument(1, "KEY");
    const bool on = settingValue(context.argument(2, "VALUE"));
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().updateNotificationSettings(tenant, key, on)).toJson();
}

QCoro::Task<QJsonValue> dnd(CliContext& context) {
    // MINUTES goes through the id parser, so any text that is not an integer is a usage error.
    const qint64 minutes = context.idArgument(0, "MINUTES");
    const std::optional<QString> until =
        co_await context.service().setDnd(static_cast<int>(minutes));
    QJsonObject result;
    // With no answer from the service, dndUntil is written as JSON null rather than left out.
    result.insert(QStringLiteral("dndUntil"), until ? QJsonValue(*until) : QJsonValue());
    co_return result;
}

QCoro::Task<QJsonValue> presence(CliContext& context) {
    // Without --device, newRunDeviceId supplies the id.
    const QString device = context.isSet(QStringLiteral("device"))
                               ? context.value(QStringLiteral("device"))
                               : newRunDeviceId();
    co_await context.service().reportPresence(context.isSet(QStringLiteral("away")), device);
    // Undefined makes the runner print nothing on success.
    co_return QJsonValue(QJsonValue::Undefined);
}

} // namespace

// Each entry fills Command in field order (name, usage, summary, options, run); needsSession keeps
// its default of true, so all five commands need a session.
void registerAccountCommands(CommandRegistry& registry) {
    registry.add({QStringLiteral("me"),
                  QString(),
                  QStringLiteral("the signed-in user, tenants and announced versions"),
                  {},
                  me});
    registry.add({QStringLiteral("tenant"),
                  QStringLiteral("CODE"),
                  QStringLiteral("choose the tenant of later commands"),
                  {},
                  tenant});
    registry.add({QStringLiteral("settings"),
                  QStringLiteral("get | set KEY true|false"),
                  QStringLiteral("notification settings"),
                  {},
                  settings});
    registry.add({QStringLiteral("dnd"),
                  QStringLiteral("MINUTES"),
                  QStringLiteral("do not disturb"),
                  {},
                  dnd});
    // These options join the shared parser, so --away and --device are accepted on any command
    // line.
    registry.add(
        {QStringLiteral("presence"),
         QStringLiteral("[--away] [--device ID]"),
         QStringLiteral("report presence"),
         {{QStringLiteral("away"), QStringLiteral("presence: report away")},
          {QStringLiteral("device"), QStringLiteral("presence: device id"), QStringLiteral("ID")}},
         presence});
}

} // namespace velmio::cli
