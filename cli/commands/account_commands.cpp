// The account and its settings: me, settings, dnd, presence.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/json_output.h"
#include "models/app_user.h"
#include "models/json_fields.h"
#include "models/tenant.h"
#include "services/api/api_answer.h"
#include "services/api/api_client.h"
#include "services/api/mobile_api_service.h"

#include <QRandomGenerator>

namespace velmio::cli {

namespace {

QCoro::Task<QJsonValue> me(CliContext& context) {
    const ApiResponse response = co_await context.api().get(QStringLiteral("/api/mobile/auth/me"));
    const QJsonObject answer = answer::object(response);
    const QJsonObject user = answer::requireObject(answer, QLatin1String("user"));
    const QList<Tenant> tenants = fields::strictList<Tenant>(answer, QLatin1String("tenants"));
    QJsonObject result;
    result.insert(QStringLiteral("user"), fields::within(QStringLiteral("user"), [&] {
                      return AppUser::fromJson(user).toJson();
                  }));
    result.insert(QStringLiteral("tenants"), recordsJson(tenants));
    co_return result;
}

// Every notification setting is a switch.
bool settingValue(const QString& text) {
    if (text == QLatin1String("true") || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("off"))
        return false;
    throw UsageError("VALUE must be true or false");
}

QCoro::Task<QJsonValue> settings(CliContext& context) {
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
    const qint64 minutes = context.idArgument(0, "MINUTES");
    const std::optional<QString> until =
        co_await context.service().setDnd(static_cast<int>(minutes));
    QJsonObject result;
    result.insert(QStringLiteral("dndUntil"), until ? QJsonValue(*until) : QJsonValue());
    co_return result;
}

QString randomDeviceId() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

QCoro::Task<QJsonValue> presence(CliContext& context) {
    const QString device = context.isSet(QStringLiteral("device"))
                               ? context.value(QStringLiteral("device"))
                               : randomDeviceId();
    co_await context.service().reportPresence(context.isSet(QStringLiteral("away")), device);
    co_return QJsonValue(QJsonValue::Undefined);
}

} // namespace

void registerAccountCommands(CommandRegistry& registry) {
    registry.add({QStringLiteral("me"),
                  QString(),
                  QStringLiteral("the signed-in user and tenants"),
                  {},
                  me});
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
    registry.add(
        {QStringLiteral("presence"),
         QStringLiteral("[--away] [--device ID]"),
         QStringLiteral("report presence"),
         {{QStringLiteral("away"), QStringLiteral("presence: report away")},
          {QStringLiteral("device"), QStringLiteral("presence: device id"), QStringLiteral("ID")}},
         presence});
}

} // namespace velmio::cli
