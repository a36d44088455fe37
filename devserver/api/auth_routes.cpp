/*
 * Handles the mobile sign-in flow, in which a one-time authorization code and its PKCE verifier
 * are traded for a new API token, returned together with the caller's account, tenants and app
 * versions. exchange validates the body fields and looks the code up by its SHA-256 hash. It
 * limits failures per code hash through limiter_, checks every condition of the stored code,
 * consumes the code and stores only the hash of the new token. me and logout sit behind user
 * authentication, and logout revokes the caller's token and tells the notifier. account builds the
 * reply body that exchange and me share.
 */
#include "api/auth_routes.h"

#include "api/api_context.h"
#include "api/app_versions.h"
#include "api/json_fields.h"
#include "api/room_views.h"
#include "auth/pkce.h"
#include "auth/secrets.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "server/log.h"
#include "store/stores.h"

namespace velmio::devserver {

// The limiter is sized once from the server options, and its failure counts last as long as this
// route group.
AuthRoutes::AuthRoutes(ApiContext& context)
    : context_(context)
    , limiter_(context.options.exchangeAttemptLimit, context.options.exchangeWindowSeconds) {}

void AuthRoutes::install(RouteTable& table) {
    table.open(QStringLiteral("POST"), QStringLiteral("/api/mobile/auth/exchange"),
               [this](HttpRequest& r) { return exchange(r); });
    table.user(QStringLiteral("GET"), QStringLiteral("/api/mobile/auth/me"),
               [this](HttpRequest&, const Caller& c) { return me(c); });
    table.user(QStringLiteral("POST"), QStringLiteral("/api/mobile/auth/logout"),
               [this](HttpRequest&, const Caller& c) { return logout(c); });
}

// The user lookup is dereferenced directly, so userId must name an existing user, as the owner of
// a stored code or an authenticated caller does.
QJsonObject AuthRoutes::account(qint64 userId) const {
    const RoomViews views(context_);
    return {{QStringLiteral("user"), views.user(*context_.stores.users.byId(userId))},
            {QStringLiteral("tenants"), views.tenants(userId)},
            {QStringLiteral("app_versions"), appVersions(context_)}};
}

HttpReply AuthRoutes::exchange(HttpRequest& request) {
    const QJsonObject body = request.jsonBody();
    const QString code = fields::requiredText(body, QStringLiteral("code"), 512);
    const QString verifier = fields::requiredText(body, QStringLiteral("code_verifier"), 128);
    const QString redirectUri = fields::requiredText(body, QStringLiteral("redirect_uri"), 512);
    const QString deviceId =
        fields::optionalText(body, QStringLiteral("device_id"), 128).value_or(QString());
    const QString platform =
        fields::optionalText(body, QStringLiteral("platform"), 32).value_or(QString());
    const QString version =
        fields::optionalText(body, QStringLiteral("app_version"), 64).value_or(QString());
    const QString clientId =
        fields::optionalText(body, QStringLiteral("client_id"), 64).value_or(QString());

    // Only the hash of the code is passed to the store, both for the lookup here and for
    // consumeCode below.
    const QString codeHash = secrets::sha256Hex(code);
    const auto stored = context_.stores.tokens.code(codeHash);
    // Failures count against the code they name, so nobody can lock others out by sending
    // bogus codes; an unknown code can never succeed and costs one hash.
    if (stored && limiter_.isBlocked(codeHash, context_.clock.now()))
        return HttpReply::error(
            429, QStringLiteral("試行回数が多すぎます。しばらくしてから再度お試しください。"));
    // Every part must hold: the code is unused, unexpired (compared as clock texts), has the same
    // redirect URI, a matching client id when one is sent, and a verifier whose S256 challenge
    // matches. An omitted client_id skips only that one check.
    const bool valid = stored && stored->usedAt.isEmpty() &&
                       stored->expiresAt > context_.clock.nowText() &&
                       stored->redirectUri == redirectUri &&
                       (clientId.isEmpty() || clientId == stored->clientId) &&
                       pkce::verifyS256(verifier, stored->codeChallenge);
    // A code is exchanged only when consumeCode also succeeds. A false from it is refused and
    // counted like a failed check.
    if (!valid || !context_.stores.tokens.consumeCode(codeHash, context_.clock.nowText())) {
        if (stored)
            limiter_.recordFailure(codeHash, context_.clock.now());
        logLine(QStringLiteral("[devserver] code exchange refused"));
        throw HttpError::unprocessable(QStringLiteral("認可コードが無効か期限切れです。"));
    }
    // The plain token goes only into the reply. The store keeps its SHA-256 hash along with the
    // device, platform and version texts, any of which may be empty.
    const QString token = secrets::randomToken();
    context_.stores.tokens.addApiToken(stored->userId, secrets::sha256Hex(token), deviceId,
                                       platform, version, context_.clock.nowText());
    QJsonObject answer = account(stored->userId);
    answer.insert(QStringLiteral("token"), token);
    return HttpReply::json(answer);
}

HttpReply AuthRoutes::me(const Caller& caller) {
    return HttpReply::json(account(caller.user.id));
}

// Only the token used for this request is revoked, and the user's other tokens are left as they
// are.
HttpReply AuthRoutes::logout(const Caller& caller) {
    context_.stores.tokens.revoke(caller.tokenId, context_.clock.nowText());
    context_.notifier.tokenRevoked(caller.tokenId);
    return HttpReply::json({{QStringLiteral("message"), QStringLiteral("ログアウトしました。")}});
}

} // namespace velmio::devserver
