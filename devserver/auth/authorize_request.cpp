/*
 * Reads the authorisation parameters from a query or form and checks them against the server
 * options. The check returns the message of the first rule that fails, in a fixed order.
 */
#include "auth/authorize_request.h"

#include "auth/pkce.h"
#include "server/server_options.h"

namespace velmio::devserver {

AuthorizeRequest AuthorizeRequest::from(const QUrlQuery& fields) {
    // Values are fully decoded. A missing key yields an empty string, which the checks in problem
    // then refuse.
    const auto value = [&](const char* key) {
        return fields.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    // The braced list fills the fields in declaration order, so this order must match the
    // struct's.
    return {
        value("client_id"), value("redirect_uri"),   value("response_type"),        value("scope"),
        value("state"),     value("code_challenge"), value("code_challenge_method")};
}

QString AuthorizeRequest::problem(const ServerOptions& options) const {
    // The client and redirect address are checked first, so later messages always concern a known
    // client and a registered address.
    if (clientId != options.oauthClientId)
        return QStringLiteral("不明なクライアントです (client_id)。");
    if (!options.redirectUris.contains(redirectUri))
        return QStringLiteral("登録されていないリダイレクト先です (redirect_uri)。");
    if (responseType != QLatin1String("code"))
        return QStringLiteral("response_type は code のみ対応しています。");
    if (codeChallengeMethod != QLatin1String("S256"))
        return QStringLiteral("code_challenge_method は S256 のみ対応しています。");
    if (!pkce::isWellFormed(codeChallenge))
        return QStringLiteral("code_challenge が不正です。");
    // The 512 limit counts QString characters, not bytes.
    if (state.size() > 512 || scope.size() > 512)
        return QStringLiteral("state または scope が長すぎます。");
    return {};
}

} // namespace velmio::devserver
