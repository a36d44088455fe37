// Rooms and their membership: rooms, dms, dm-start, room, members, group, favorite,
// notify-level, reorder.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/json_output.h"
#include "services/api/mobile_api_service.h"

namespace velmio::cli {

namespace {

// These list commands need only the tenant and print the service's records as a JSON array.
QCoro::Task<QJsonValue> rooms(CliContext& context) {
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().fetchRooms(tenant));
}

QCoro::Task<QJsonValue> dms(CliContext& context) {
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().fetchDmList(tenant));
}

// Prints the room record the service returns for the direct message with that user.
QCoro::Task<QJsonValue> dmStart(CliContext& context) {
    const qint64 user = context.idArgument(0, "USER_ID");
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().startDirectDm(tenant, user)).toJson();
}

QCoro::Task<QJsonValue> room(CliContext& context) {
    const qint64 id = context.idArgument(0, "ROOM_ID");
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().fetchRoom(tenant, id)).toJson();
}

QCoro::Task<QJsonValue> members(CliContext& context) {
    // Both ids are parsed even for an unknown action, so `members foo x 2` fails on the id before
    // the action is checked.
    const QString action = context.argument(0, "add or remove");
    const qint64 roomId = context.idArgument(1, "ROOM_ID");
    const qint64 userId = context.idArgument(2, "USER_ID");
    const QString tenant = co_await context.tenant();
    // The action is matched only after the tenant is awaited, so an unknown word still causes the
    // tenant lookup first.
    if (action == QLatin1String("add"))
        co_await context.service().addMember(tenant, roomId, userId);
    else if (action == QLatin1String("remove"))
        co_await context.service().removeMember(tenant, roomId, userId);
    else
        throw UsageError("members takes add or remove");
    co_return QJsonValue(QJsonValue::Undefined);
}

// An absent --description gives nullopt, while `--description ""` gives an empty string, which
// callers can tell apart.
std::optional<QString> description(CliContext& context) {
    if (!context.isSet(QStringLiteral("description")))
        return std::nullopt;
    return context.value(QStringLiteral("description"));
}

QCoro::Task<QJsonValue> group(CliContext& context) {
    const QString action = context.argument(0, "create, update or delete");
    const QString tenant = co_await context.tenant();
    if (action == QLatin1String("create")) {
        // Each --member is parsed as an id, and a bad one is reported under the name `--member`.
        QList<qint64> memberIds;
        for (const QString& member : context.values(QStringLiteral("member")))
            memberIds.append(CliContext::toId(member, QStringLiteral("--member")));
        const Room created = co_await context.service().createGroup(
            tenant, description(context), memberIds, context.argument(1, "NAME"));
        co_return created.toJson();
    }
    // Every action but create needs an id as argument 1, so an unknown action with a non-numeric
    // second argument fails on the id first.
    const qint64 roomId = context.idArgument(1, "ROOM_ID");
    if (action == QLatin1String("update")) {
        const QString name = context.argument(2, "NAME");
        // Both fields are always sent: keep the current description unless one is given.
        std::optional<QString> text = description(context);
        // The extra fetch happens only without --description: `group update 7 Team` reads room 7's
        // description and sends it back with the new name. value_or sends an empty string if the
        // room holds none.
        if (!text)
            text = (co_await context.service().fetchRoom(tenant, roomId)).room.description;
        co_await context.service().updateRoom(tenant, roomId, text.value_or(QString()), name);
    } else if (action == QLatin1String("delete")) {
        co_await context.service().deleteRoom(tenant, roomId);
    } else {
        throw UsageError("group takes create, update or delete");
    }
    co_return QJsonValue(QJsonValue::Undefined);
}

// favoritedAt is the returned time in ISO form with milliseconds, or JSON null when the service
// returns none.
QCoro::Task<QJsonValue> favorite(CliContext& context) {
    const qint64 id = context.idArgument(0, "ROOM_ID");
    const QString tenant = co_await context.tenant();
    const std::optional<QDateTime> since =
        co_await context.service().toggleRoomFavorite(tenant, id);
    QJsonObject result;
    result.insert(QStringLiteral("favoritedAt"), timeJson(since));
    co_return result;
}

QCoro::Task<QJsonValue> notifyLevel(CliContext& context) {
    const qint64 id = context.idArgument(0, "ROOM_ID");
    // LEVEL is passed on unchecked, and the usage text is the only place that lists all, mention
    // and none. The printed value is whatever level the service reports back.
    const QString level = context.argument(1, "LEVEL");
    const QString tenant = co_await context.tenant();
    const QString now = co_await context.service().updateRoomNotifyLevel(tenant, id, level);
    QJsonObject result;
    result.insert(QStringLiteral("notifyLevel"), now);
    co_return result;
}

QCoro::Task<QJsonValue> reorder(CliContext& context) {
    QList<qint64> ids;
    // Every argument is a room id in the wanted order, as in `reorder 3 1 2`. A bad id is reported
    // as ROOM_ID before the empty check runs.
    for (const QString& id : context.rest(0))
        ids.append(CliContext::toId(id, QStringLiteral("ROOM_ID")));
    if (ids.isEmpty())
        throw UsageError("missing ROOM_ID…");
    const QString tenant = co_await context.tenant();
    co_await context.service().reorderRooms(tenant, ids);
    co_return QJsonValue(QJsonValue::Undefined);
}

} // namespace

void registerRoomCommands(CommandRegistry& registry) {
    // The --description option is declared here and attached only to the group command.
    const QCommandLineOption descriptionOption(QStringLiteral("description"),
                                               QStringLiteral("group: description"),
                                               QStringLiteral("TEXT"));
    registry.add({QStringLiteral("rooms"), QString(), QStringLiteral("the rooms"), {}, rooms});
    registry.add({QStringLiteral("dms"), QString(), QStringLiteral("the DMs"), {}, dms});
    registry.add({QStringLiteral("dm-start"),
                  QStringLiteral("USER_ID"),
                  QStringLiteral("open a DM"),
                  {},
                  dmStart});
    registry.add({QStringLiteral("room"),
                  QStringLiteral("ROOM_ID"),
                  QStringLiteral("a room with its members"),
                  {},
                  room});
    registry.add({QStringLiteral("members"),
                  QStringLiteral("add|remove ROOM_ID USER_ID"),
                  QStringLiteral("change membership"),
                  {},
                  members});
    registry.add(
        {QStringLiteral("group"),
         QStringLiteral("create NAME [--description T] [--member ID]… | update ROOM_ID NAME "
                        "[--description T] | delete ROOM_ID"),
         QStringLiteral("group rooms"),
         {descriptionOption,
          {QStringLiteral("member"), QStringLiteral("group: member user id"),
           QStringLiteral("ID")}},
         group});
    registry.add({QStringLiteral("favorite"),
                  QStringLiteral("ROOM_ID"),
                  QStringLiteral("toggle favourite"),
                  {},
                  favorite});
    registry.add({QStringLiteral("notify-level"),
                  QStringLiteral("ROOM_ID all|mention|none"),
                  QStringLiteral("room notifications"),
                  {},
                  notifyLevel});
    registry.add({QStringLiteral("reorder"),
                  QStringLiteral("ROOM_ID…"),
                  QStringLiteral("room order"),
                  {},
                  reorder});
}

} // namespace velmio::cli
