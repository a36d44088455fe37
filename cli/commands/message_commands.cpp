// Messages and what hangs on them: messages, send, edit, delete, react, pin, pinned, poll,
// vote, read, receipts, files, attachment-url, delete-attachment.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/json_output.h"
#include "services/api/mobile_api_service.h"

#include <QUrl>

namespace velmio::cli {

namespace {

// Undefined rather than Null: what commands hand back when their action yields no result to print.
QJsonValue nothing() {
    return QJsonValue(QJsonValue::Undefined);
}

// Arguments are read before the tenant is awaited, here and in every command below, so usage
// errors show up before any tenant lookup or request.
QCoro::Task<QJsonValue> messages(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    // Without --before, nullopt is passed and the service chooses the page; with it, the page
    // holds messages older than that id.
    const std::optional<qint64> before = context.idOption(QStringLiteral("before"));
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().fetchMessages(tenant, roomId, before)).toJson();
}

QCoro::Task<QJsonValue> send(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    // The text is every argument after ROOM_ID joined by single spaces: `send 5 hi there` posts
    // "hi there".
    const QString text = context.rest(1).join(QLatin1Char(' '));
    // --file may repeat, and each occurrence adds one path.
    const QStringList files = context.values(QStringLiteral("file"));
    // Checked before any request, so an empty send fails without contacting the server.
    if (text.isEmpty() && files.isEmpty())
        throw UsageError("nothing to send: give TEXT or --file");
    const std::optional<qint64> quote = context.idOption(QStringLiteral("quote"));
    const QString tenant = co_await context.tenant();
    // A files-only send passes nullopt, not an empty string, so the post carries no body.
    const std::optional<QString> body =
        text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    co_return (co_await context.service().postMessage(tenant, roomId, files, body, quote)).toJson();
}

QCoro::Task<QJsonValue> edit(CliContext& context) {
    const qint64 id = context.idArgument(0, "MESSAGE_ID");
    const QString text = context.argument(1, "TEXT");
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().editMessage(tenant, id, text)).toJson();
}

QCoro::Task<QJsonValue> remove(CliContext& context) {
    const qint64 id = context.idArgument(0, "MESSAGE_ID");
    const QString tenant = co_await context.tenant();
    co_await context.service().deleteMessage(tenant, id);
    co_return nothing();
}

// The service answers with a list of reaction records, printed as a JSON array.
QCoro::Task<QJsonValue> react(CliContext& context) {
    const qint64 id = context.idArgument(0, "MESSAGE_ID");
    const QString emoji = context.argument(1, "EMOJI");
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().toggleReaction(tenant, id, emoji));
}

QCoro::Task<QJsonValue> pin(CliContext& context) {
    const qint64 id = context.idArgument(0, "MESSAGE_ID");
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().togglePin(tenant, id)).toJson();
}

QCoro::Task<QJsonValue> pinned(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().fetchPinned(tenant, roomId));
}

// The question is argument 1 and every later argument is an option, so `poll 5 Lunch? pizza sushi`
// makes a two-option poll. --multiple is a plain flag with no value.
QCoro::Task<QJsonValue> poll(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    const QString question = context.argument(1, "QUESTION");
    const QStringList options = context.rest(2);
    if (options.size() < 2)
        throw UsageError("a poll needs at least two options");
    const bool multiple = context.isSet(QStringLiteral("multiple"));
    const QString tenant = co_await context.tenant();
    co_return (co_await context.service().createPoll(tenant, roomId, multiple, options, question))
        .toJson();
}

QCoro::Task<QJsonValue> vote(CliContext& context) {
    const qint64 pollId = context.idArgument(0, "POLL_ID");
    // The option index goes through the same parsing as ids, so it must be a valid number.
    const qint64 index = context.idArgument(1, "OPTION_INDEX");
    const QString tenant = co_await context.tenant();
    const QMap<qint64, PollOption> tally =
        co_await context.service().votePoll(tenant, pollId, index);
    QJsonObject result;
    // The tally map becomes an object keyed by the option index as text, such as {"0": …, "1": …},
    // in ascending key order because QMap is sorted.
    for (auto it = tally.begin(); it != tally.end(); ++it)
        result.insert(QString::number(it.key()), it->toJson());
    co_return result;
}

QCoro::Task<QJsonValue> read(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    const qint64 messageId = context.idArgument(1, "MESSAGE_ID");
    const QString tenant = co_await context.tenant();
    co_await context.service().markRead(tenant, roomId, messageId);
    co_return nothing();
}

QCoro::Task<QJsonValue> receipts(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().fetchReceipts(tenant, roomId));
}

QCoro::Task<QJsonValue> files(CliContext& context) {
    const qint64 roomId = context.idArgument(0, "ROOM_ID");
    const QString tenant = co_await context.tenant();
    co_return recordsJson(co_await context.service().fetchRoomFiles(tenant, roomId));
}

QCoro::Task<QJsonValue> attachmentUrl(CliContext& context) {
    const qint64 id = context.idArgument(0, "ATTACHMENT_ID");
    const QString tenant = co_await context.tenant();
    // The base URL may carry a user name and password; what is printed must not.
    const QUrl url = context.service().attachmentUrl(tenant, id);
    QJsonObject result;
    result.insert(QStringLiteral("url"), url.toString(QUrl::RemoveUserInfo));
    co_return result;
}

QCoro::Task<QJsonValue> deleteAttachment(CliContext& context) {
    const qint64 id = context.idArgument(0, "ATTACHMENT_ID");
    const QString tenant = co_await context.tenant();
    co_await context.service().deleteAttachment(tenant, id);
    co_return nothing();
}

} // namespace

void registerMessageCommands(CommandRegistry& registry) {
    // The helper converts the UTF-8 literals to QString and leaves the options empty unless a list
    // is given.
    auto add = [&registry](const char* name, const char* usage, const char* summary, auto run,
                           QList<QCommandLineOption> options = {}) {
        registry.add({QString::fromUtf8(name), QString::fromUtf8(usage), QString::fromUtf8(summary),
                      std::move(options), run});
    };
    // Each option's description starts with the name of the command it belongs to.
    add("messages", "ROOM_ID [--before MESSAGE_ID]", "a page of messages", messages,
        {{QStringLiteral("before"), QStringLiteral("messages: older than this id"),
          QStringLiteral("ID")}});
    // The quoted id is parsed as an id when the command runs, and a bad value fails as a usage
    // error.
    add("send", "ROOM_ID [--quote MESSAGE_ID] [--file PATH]… [TEXT]", "post a message", send,
        {{QStringLiteral("quote"), QStringLiteral("send: quoted message id"), QStringLiteral("ID")},
         {QStringLiteral("file"), QStringLiteral("send: attach a file"), QStringLiteral("PATH")}});
    add("edit", "MESSAGE_ID TEXT", "edit a message", edit);
    add("delete", "MESSAGE_ID", "delete a message", remove);
    add("react", "MESSAGE_ID EMOJI", "toggle a reaction", react);
    add("pin", "MESSAGE_ID", "toggle a pin", pin);
    add("pinned", "ROOM_ID", "pinned messages", pinned);
    add("poll", "ROOM_ID QUESTION OPTION OPTION… [--multiple]", "create a poll", poll,
        {{QStringLiteral("multiple"), QStringLiteral("poll: allow several choices")}});
    add("vote", "POLL_ID OPTION_INDEX", "vote in a poll", vote);
    add("read", "ROOM_ID MESSAGE_ID", "mark read up to a message", read);
    add("receipts", "ROOM_ID", "read receipts", receipts);
    add("files", "ROOM_ID", "files of a room", files);
    add("attachment-url", "ATTACHMENT_ID", "where an attachment is fetched", attachmentUrl);
    add("delete-attachment", "ATTACHMENT_ID", "delete an attachment", deleteAttachment);
}

} // namespace velmio::cli
