/*
 * Routes for incoming webhooks. The three managed routes resolve room access through manageable,
 * which throws 422 for non-group rooms and 403 for callers who may not manage. create refuses
 * names that a reader would confuse with a member's, then makes a bot user and a random secret.
 * The open POST route finds the webhook by its secret, posts the text as that bot user, and
 * records the time of use.
 */
#include "api/webhook_routes.h"

#include "api/api_context.h"
#include "api/json_compact.h"
#include "api/json_fields.h"
#include "api/message_poster.h"
#include "auth/secrets.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonArray>

#include <algorithm>

namespace velmio::devserver {

namespace {

// Used only for its throws by remove. list and create also use the returned access for the room
// id.
RoomAccess manageable(ApiContext& context, const TenantCaller& caller, qint64 roomId) {
    const RoomAccess access = access::room(context, caller, roomId);
    // The room type is checked before the caller's rights, so a non-group room gives 422 even to a
    // non-manager.
    if (access.room.type != QLatin1String("group"))
        throw HttpError::unprocessable(QStringLiteral("Webhook はグループにのみ作成できます。"));
    if (!access.mayManage())
        throw HttpError::forbidden(
            QStringLiteral("オーナーまたは管理者のみ Webhook を管理できます。"));
    return access;
}

// A name as a reader would take it: width, case and blanks do not tell names apart.
QString comparableName(const QString& name) {
    // NFKC folds width variants and case folding removes case, so full-width "Ａｌｉｃｅ" and "ALICE"
    // both become "alice".
    QString folded = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Spaces and invisible format characters such as zero-width joiners are dropped, so "Al ice"
    // also compares equal to "alice".
    folded.removeIf([](QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; });
    return folded;
}

// A webhook's posts must not pass for a member's: its name may not be one of theirs.
void refuseMemberName(ApiContext& context, qint64 tenantId, const QString& name) {
    // The wanted name is folded once, and each member name is folded as it is compared.
    const QString wanted = comparableName(name);
    const QStringList members = context.stores.tenants.memberNames(tenantId);
    if (std::any_of(members.cbegin(), members.cend(),
                    [&](const QString& member) { return comparableName(member) == wanted; }))
        throw HttpError::unprocessable(
            QStringLiteral("メンバーと同じ名前の Webhook は作成できません。"));
}

} // namespace

// Also used by json to build the full address shown to managers.
QString WebhookRoutes::incomingPath(const QString& secret) {
    return QStringLiteral("/api/webhooks/") + secret;
}

void WebhookRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms/{roomId:int}/webhooks"),
                 [this](R& r, const C& c) { return list(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/{roomId:int}/webhooks"),
                 [this](R& r, const C& c) { return create(r, c); });
    table.tenant(QStringLiteral("DELETE"), QStringLiteral("/webhooks/{webhookId:int}"),
                 [this](R& r, const C& c) { return remove(r, c); });
    RouteOptions incoming;
    // 64 << 10 is 65,536 bytes, the body limit for incoming posts.
    incoming.maxBodyBytes = 64 << 10;
    incoming.secretPath = true;
    // The head check calls known, so a request naming an unknown secret is refused with 404 by
    // that check.
    incoming.headCheck = [this](const R& r) { known(r); };
    table.open(
        QStringLiteral("POST"), QStringLiteral("/api/webhooks/{secret}"),
        [this](R& r) { return receive(r); }, incoming);
}

// An empty last use becomes a JSON null, handed to withoutNulls.
QJsonObject WebhookRoutes::json(const WebhookRecord& w) const {
    return withoutNulls({{QStringLiteral("id"), w.id},
                         {QStringLiteral("name"), w.name},
                         {QStringLiteral("url"), context_.url(incomingPath(w.secret))},
                         {QStringLiteral("created_by"), w.createdByName},
                         {QStringLiteral("created_at"), w.createdAt},
                         {QStringLiteral("last_used_at"),
                          w.lastUsedAt.isEmpty() ? QJsonValue() : QJsonValue(w.lastUsedAt)}});
}

HttpReply WebhookRoutes::list(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = manageable(context_, caller, request.id(QStringLiteral("roomId")));
    QJsonArray list;
    // Each webhook of the room is shaped by json, so each entry carries its full secret address.
    for (const WebhookRecord& w : context_.stores.webhooks.ofRoom(access.room.id))
        list.append(json(w));
    return HttpReply::json({{QStringLiteral("webhooks"), list}});
}

HttpReply WebhookRoutes::create(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = manageable(context_, caller, request.id(QStringLiteral("roomId")));
    WebhookRecord webhook;
    webhook.roomId = access.room.id;
    // The name is required and limited to 100 by requiredText.
    webhook.name = fields::requiredText(request.jsonBody(), QStringLiteral("name"), 100);
    // Checked before any store write, so a refused name creates neither a bot user nor a webhook.
    refuseMemberName(context_, caller.tenant.id, webhook.name);
    webhook.secret = secrets::randomToken();
    webhook.createdBy = caller.user.id;
    webhook.createdByName = caller.user.name;
    webhook.createdAt = context_.clock.nowText();
    // Each webhook gets its own bot user under the webhook's name, and receive posts under that
    // user's id.
    webhook.botUserId = context_.stores.users.createBot(webhook.name, webhook.createdAt);
    // The record is filled before create, and the id it returns is set so the 201 answer includes
    // it.
    webhook.id = context_.stores.webhooks.create(webhook);
    return HttpReply::json({{QStringLiteral("webhook"), json(webhook)}}, 201);
}

HttpReply WebhookRoutes::remove(HttpRequest& request, const TenantCaller& caller) {
    // The lookup comes before the access check, so an unknown id answers 404 whatever the caller's
    // rights.
    const auto webhook = context_.stores.webhooks.byId(request.id(QStringLiteral("webhookId")));
    if (!webhook)
        throw HttpError::notFound(QStringLiteral("Webhook が見つかりません。"));
    // The returned access is ignored; the call matters only for its 422 or 403 throws.
    manageable(context_, caller, webhook->roomId);
    context_.stores.webhooks.remove(webhook->id);
    return HttpReply::empty();
}

WebhookRecord WebhookRoutes::known(const HttpRequest& request) const {
    const auto webhook = context_.stores.webhooks.bySecret(request.param(QStringLiteral("secret")));
    if (!webhook)
        throw HttpError::notFound(QStringLiteral("Webhook が見つかりません。"));
    return *webhook;
}

HttpReply WebhookRoutes::receive(HttpRequest& request) {
    // known runs again here as well as in the head check, so the handler has the record in hand.
    const auto webhook = known(request);
    const QString text = fields::requiredText(request.jsonBody(), QStringLiteral("text"), 10000);
    const RoomRecord room = *context_.stores.rooms.byId(webhook.roomId);
    MessageRecord message;
    message.roomId = room.id;
    message.userId = webhook.botUserId;
    message.body = text;
    MessagePoster poster(context_);
    // markUsed and announce read message's createdAt and id after insert, so insert must come
    // first.
    poster.insert(message);
    context_.stores.webhooks.markUsed(webhook.id, message.createdAt);
    return HttpReply::json({{QStringLiteral("ok"), true},
                            {QStringLiteral("message"), poster.announce(room, message.id)}});
}

} // namespace velmio::devserver
