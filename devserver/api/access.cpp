/*
 * Turns a request's bearer token into a Caller, then narrows it step by step to a tenant, a room
 * and a message, throwing an HttpError at the first check that fails. identify does the lookup
 * without side effects, while authenticate also stamps the token's last use. So checkHead, built
 * on identify, changes nothing, and enterTenant, built on authenticate, does. room and message
 * share one rule: the room must lie in the caller's tenant and have the caller as a member.
 */
#include "api/access.h"

#include "api/api_context.h"
#include "auth/secrets.h"
#include "server/http_error.h"
#include "server/http_request.h"
#include "store/stores.h"

namespace velmio::devserver::access {

namespace {

// The token's user, without marking the token as used.
Caller identify(const HttpRequest& request, ApiContext& context) {
    const QByteArray header = request.header("Authorization");
    // Matched case-sensitively and with its space: "Bearer abc" yields the token "abc", while
    // "bearer abc" is a 401.
    static const QByteArray scheme = "Bearer ";
    const HttpError unauthenticated(401, QStringLiteral("Unauthenticated."));
    if (!header.startsWith(scheme))
        throw unauthenticated;
    const QString token = QString::fromLatin1(header.mid(scheme.size()).trimmed());
    if (token.isEmpty())
        throw unauthenticated;
    // Tokens are looked up by the SHA-256 hex of the presented text, so the store is keyed by
    // hashes and never by the raw token.
    const auto owner = context.stores.tokens.activeToken(secrets::sha256Hex(token));
    if (!owner)
        throw unauthenticated;
    const auto user = context.stores.users.byId(owner->userId);
    // A token whose user record is gone is refused with the same 401 as an unknown token.
    if (!user)
        throw unauthenticated;
    return Caller{*user, owner->tokenId};
}

TenantCaller inTenant(const HttpRequest& request, ApiContext& context, const Caller& caller) {
    const auto tenant = context.stores.tenants.byCode(request.param(QStringLiteral("tenant")));
    if (!tenant)
        throw HttpError::notFound(QStringLiteral("テナントが見つかりません。"));
    const auto role = context.stores.tenants.roleOf(tenant->id, caller.user.id);
    if (!role)
        throw HttpError::forbidden(QStringLiteral("このテナントに所属していません。"));
    TenantCaller result;
    // Copies the Caller part into the result through the base reference, then fills in the tenant
    // fields.
    static_cast<Caller&>(result) = caller;
    result.tenant = *tenant;
    result.tenantRole = *role;
    return result;
}

} // namespace

Caller authenticate(const HttpRequest& request, ApiContext& context) {
    const Caller caller = identify(request, context);
    context.stores.tokens.touch(caller.tokenId, context.clock.nowText());
    return caller;
}

TenantCaller enterTenant(const HttpRequest& request, ApiContext& context) {
    return inTenant(request, context, authenticate(request, context));
}

void checkHead(const HttpRequest& request, ApiContext& context, bool tenantRoute) {
    const Caller caller = identify(request, context);
    if (!tenantRoute)
        return;
    const TenantCaller member = inTenant(request, context, caller);
    // Only routes whose path names a room get the room check; the result is dropped and the call
    // runs only for its throw.
    if (request.params.contains(QStringLiteral("roomId")))
        room(context, member, request.id(QStringLiteral("roomId")));
}

RoomAccess room(ApiContext& context, const TenantCaller& caller, qint64 roomId) {
    const auto found = context.stores.rooms.byId(roomId);
    // A room of another tenant gives the same 404 as a room that does not exist.
    if (!found || found->tenantId != caller.tenant.id)
        throw HttpError::notFound(QStringLiteral("ルームが見つかりません。"));
    const auto membership = context.stores.rooms.membership(roomId, caller.user.id);
    if (!membership)
        throw HttpError::forbidden(QStringLiteral("このルームのメンバーではありません。"));
    return RoomAccess{*found, *membership};
}

MessageAccess message(ApiContext& context, const TenantCaller& caller, qint64 messageId) {
    const auto found = context.stores.messages.byId(messageId);
    if (!found)
        throw HttpError::notFound(QStringLiteral("メッセージが見つかりません。"));
    MessageAccess result;
    // The room check runs on the message's own room, so a message in a foreign room fails just as
    // that room would.
    static_cast<RoomAccess&>(result) = room(context, caller, found->roomId);
    result.message = *found;
    return result;
}

} // namespace velmio::devserver::access
