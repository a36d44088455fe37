/*
 * Creates polls as messages of type "poll" and records votes. create() inserts the message first
 * to get its id, stores the poll against that id, and only then announces, so the broadcast
 * carries the poll. vote() checks access through the poll's message and replies with the fresh
 * tally.
 */
#include "api/poll_routes.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "api/message_poster.h"
#include "api/message_views.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonArray>

namespace velmio::devserver {

namespace {

QStringList readOptions(const QJsonObject& body) {
    const QJsonValue value = body.value(QStringLiteral("options"));
    if (!value.isArray())
        throw HttpError::unprocessable(
            QStringLiteral("options は文字列の配列で指定してください。"));
    const QJsonArray array = value.toArray();
    if (array.size() < 2 || array.size() > 10)
        throw HttpError::unprocessable(
            QStringLiteral("options は 2 から 10 個で指定してください。"));
    QStringList options;
    for (const QJsonValue& element : array) {
        // Each element is wrapped in a one-key object, so requiredText's text check and
        // 200-character limit apply and any error names "options[]".
        const QString text = fields::requiredText(
            QJsonObject{{QStringLiteral("options[]"), element}}, QStringLiteral("options[]"), 200);
        options.append(text);
    }
    return options;
}

} // namespace

void PollRoutes::install(RouteTable& table) {
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/{roomId:int}/polls"),
                 [this](HttpRequest& r, const TenantCaller& c) { return create(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/polls/{pollId:int}/vote"),
                 [this](HttpRequest& r, const TenantCaller& c) { return vote(r, c); });
}

HttpReply PollRoutes::create(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const QJsonObject body = request.jsonBody();
    PollRecord poll;
    poll.question = fields::requiredText(body, QStringLiteral("question"), 500);
    poll.options = readOptions(body);
    poll.multiple = fields::optionalBool(body, QStringLiteral("multiple")).value_or(false);
    MessageRecord message;
    message.roomId = access.room.id;
    message.userId = caller.user.id;
    message.type = QStringLiteral("poll");
    // The question doubles as the body, and since edit accepts only "normal" messages, it cannot
    // be edited afterwards.
    message.body = poll.question;
    MessagePoster poster(context_);
    poll.messageId = poster.insert(message);
    context_.stores.polls.create(poll);
    // As with a post, the creator's read position moves to the new message, so it is not unread
    // for them.
    context_.stores.rooms.setLastRead(access.room.id, caller.user.id, message.id);
    return HttpReply::json({{QStringLiteral("message"), poster.announce(access.room, message.id)}},
                           201);
}

HttpReply PollRoutes::vote(HttpRequest& request, const TenantCaller& caller) {
    const auto poll = context_.stores.polls.byId(request.id(QStringLiteral("pollId")));
    if (!poll)
        throw HttpError::notFound(QStringLiteral("投票が見つかりません。"));
    // Called only for its checks: a caller without access to the poll's room gets its error.
    access::message(context_, caller, poll->messageId);
    // An empty closesAt means no deadline; otherwise the stored time and the clock are compared as
    // text.
    if (!poll->closesAt.isEmpty() && poll->closesAt <= context_.clock.nowText())
        throw HttpError::unprocessable(QStringLiteral("この投票は締め切られています。"));
    const auto index = static_cast<int>(fields::requiredInt(
        request.jsonBody(), QStringLiteral("option_index"), 0, poll->options.size() - 1));
    context_.stores.polls.vote(*poll, caller.user.id, index);
    const MessageViews views(context_);
    return HttpReply::json(
        {{QStringLiteral("poll_id"), poll->id}, {QStringLiteral("tally"), views.tally(poll->id)}});
}

} // namespace velmio::devserver
