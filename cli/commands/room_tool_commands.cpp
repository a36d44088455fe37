// Room tools and look-ups: webhooks, tasks, search, users.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/json_output.h"
#include "models/parse.h"
#include "services/api/mobile_api_service.h"

namespace velmio::cli {

namespace {

// The label only changes the error message: argument 1 is read as a WEBHOOK_ID for delete and as a
// ROOM_ID otherwise. An unknown action still parses the id and awaits the tenant before the usage
// error.
QCoro::Task<QJsonValue> webhooks(CliContext& context) {
    const QString action = context.argument(0, "list, create or delete");
    const qint64 id =
        context.idArgument(1, action == QLatin1String("delete") ? "WEBHOOK_ID" : "ROOM_ID");
    const QString tenant = co_await context.tenant();
    if (action == QLatin1String("list"))
        co_return recordsJson(co_await context.service().fetchWebhooks(tenant, id));
    if (action == QLatin1String("create"))
        co_return (
            co_await context.service().createWebhook(tenant, id, context.argument(2, "NAME")))
            .toJson();
    if (action != QLatin1String("delete"))
        throw UsageError("webhooks takes list, create or delete");
    co_await context.service().deleteWebhook(tenant, id);
    co_return QJsonValue(QJsonValue::Undefined);
}

// An absent --due gives nullopt, while a value parseIsoDateTime rejects is a usage error. It is
// called only on the create path, so --due is ignored for list and update.
std::optional<QDateTime> dueOption(CliContext& context) {
    if (!context.isSet(QStringLiteral("due")))
        return std::nullopt;
    const auto due = parseIsoDateTime(context.value(QStringLiteral("due")));
    if (!due)
        throw UsageError("--due must be an ISO 8601 date-time");
    return due;
}

QCoro::Task<QJsonValue> tasks(CliContext& context) {
    const QString action = context.argument(0, "list, create or update");
    // As with webhooks, the action picks only the label: TASK_ID for update and ROOM_ID for list,
    // create and anything else.
    const qint64 id =
        context.idArgument(1, action == QLatin1String("update") ? "TASK_ID" : "ROOM_ID");
    const QString tenant = co_await context.tenant();
    if (action == QLatin1String("list")) {
        // Without --status the list holds only tasks whose status is "open", matching the option's
        // help text.
        const QString status = context.isSet(QStringLiteral("status"))
                                   ? context.value(QStringLiteral("status"))
                                   : QStringLiteral("open");
        co_return recordsJson(co_await context.service().fetchTasks(tenant, id, status));
    }
    if (action == QLatin1String("create")) {
        const QString title = context.argument(2, "TITLE");
        // An absent --body passes nullopt, while an empty --body passes an empty string.
        const std::optional<QString> body =
            context.isSet(QStringLiteral("body"))
                ? std::optional<QString>(context.value(QStringLiteral("body")))
                : std::nullopt;
        co_return (
            co_await context.service().createTask(tenant, id, body, dueOption(context), title))
            .toJson();
    }
    if (action != QLatin1String("update"))
        throw UsageError("tasks takes list, create or update");
    // STATUS is passed to the service unchecked, and the updated task is printed.
    co_return (co_await context.service().updateTask(tenant, id, context.argument(2, "STATUS")))
        .toJson();
}

QCoro::Task<QJsonValue> search(CliContext& context) {
    // The query is every argument joined by single spaces: `search release notes` searches for
    // "release notes".
    const QString query = context.rest(0).join(QLatin1Char(' '));
    // An empty query stops here, before the tenant is awaited.
    if (query.isEmpty())
        throw UsageError("missing QUERY");
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().search(tenant, query));
}

QCoro::Task<QJsonValue> users(CliContext& context) {
    // Unlike search, an empty query is passed on unchanged.
    const QString query = context.rest(0).join(QLatin1Char(' '));
    // --exclude-room is optional and parsed as an id, while --include-self is a flag with no
    // value.
    const std::optional<qint64> exclude = context.idOption(QStringLiteral("exclude-room"));
    const bool includeSelf = context.isSet(QStringLiteral("include-self"));
    const QString tenant = co_await context.tenant();
    co_return recordsJson(
        co_await context.service().searchTenantUsers(tenant, query, exclude, includeSelf));
}

} // namespace

void registerRoomToolCommands(CommandRegistry& registry) {
    registry.add({QStringLiteral("webhooks"),
                  QStringLiteral("list ROOM_ID | create ROOM_ID NAME | delete WEBHOOK_ID"),
                  QStringLiteral("incoming webhooks"),
                  {},
                  webhooks});
    // Every option carries a "tasks:" description prefix, and the action decides which of them is
    // read.
    registry.add(
        {QStringLiteral("tasks"),
         QStringLiteral("list ROOM_ID [--status S] | create ROOM_ID TITLE [--body T] [--due ISO] | "
                        "update TASK_ID STATUS"),
         QStringLiteral("room tasks"),
         {{QStringLiteral("status"), QStringLiteral("tasks: status filter (open)"),
           QStringLiteral("S")},
          {QStringLiteral("body"), QStringLiteral("tasks: task body"), QStringLiteral("TEXT")},
          {QStringLiteral("due"), QStringLiteral("tasks: due time, ISO 8601"),
           QStringLiteral("ISO")}},
         tasks});
    registry.add({QStringLiteral("search"),
                  QStringLiteral("QUERY"),
                  QStringLiteral("search messages"),
                  {},
                  search});
    registry.add({QStringLiteral("users"),
                  QStringLiteral("QUERY [--exclude-room ROOM_ID] [--include-self]"),
                  QStringLiteral("find tenant users"),
                  {{QStringLiteral("exclude-room"), QStringLiteral("users: not in this room"),
                    QStringLiteral("ID")},
                   {QStringLiteral("include-self"), QStringLiteral("users: include yourself")}},
                  users});
}

} // namespace velmio::cli
