/*
 * Serves the login form, takes its posts, and ends sessions. Each post is validated again, then
 * must carry a valid form token. It must then pass the account limiter and, when configured, the
 * address limiter before any password hashing. A good password clears the account's failures,
 * stores a hashed one-time code, and redirects to the registered address with the code and state.
 * A bad password records a failure with each limiter.
 */
#include "auth/identity_provider.h"

#include "api/api_context.h"
#include "auth/authorize_request.h"
#include "auth/login_page.h"
#include "auth/password_hasher.h"
#include "auth/secrets.h"
#include "server/log.h"
#include "store/stores.h"

#include <QUrl>

namespace velmio::devserver {

namespace {

// The identity provider's pages are never shown inside another site's frame, where a
// visitor could be led to type or click into them, and never kept in a cache.
HttpReply pageReply(const QString& html, int status = 200) {
    // Every page of this provider, errors included, goes through here to get the anti-framing and
    // no-store headers.
    HttpReply reply = HttpReply::html(html, status);
    reply.addHeader("X-Frame-Options", "DENY");
    reply.addHeader("Content-Security-Policy", "frame-ancestors 'none'");
    reply.addHeader("Cache-Control", "no-store");
    return reply;
}

} // namespace

IdentityProvider::IdentityProvider(ApiContext& context)
    : context_(context)
    , accountLimiter_(context.options.signInAttemptLimit, context.options.signInWindowSeconds)
    , dummyHash_(PasswordHasher(context.options.passwordIterations).hash(secrets::randomToken())) {
    // A limit of 0 or less leaves the address limiter unset, and then only accounts are limited.
    if (context.options.signInAddressAttemptLimit > 0)
        addressLimiter_.emplace(context.options.signInAddressAttemptLimit,
                                context.options.signInWindowSeconds);
}

void IdentityProvider::install(RouteTable& table) {
    table.open(QStringLiteral("GET"), QStringLiteral("/oauth/authorize"),
               [this](HttpRequest& r) { return showForm(r); });
    table.open(QStringLiteral("POST"), QStringLiteral("/oauth/authorize"),
               [this](HttpRequest& r) { return submitForm(r); });
    table.open(QStringLiteral("GET"), QStringLiteral("/auth/mobile-logout"),
               [this](HttpRequest& r) { return endSession(r); });
}

// A bad request gets an error page with 400 instead of a redirect, since its client or redirect
// address may not be trusted.
HttpReply IdentityProvider::showForm(HttpRequest& request) {
    const AuthorizeRequest authorize = AuthorizeRequest::from(request.query);
    if (const QString problem = authorize.problem(context_.options); !problem.isEmpty())
        return pageReply(errorPage(problem), 400);
    // The first showing has no email and no error. A form token is issued for this request.
    return formAgain(authorize, {}, {}, 200);
}

HttpReply IdentityProvider::formAgain(const AuthorizeRequest& authorize, const QString& email,
                                      const QString& error, int status) const {
    // Every showing gets a fresh token, so a re-shown form gets a new 30-minute lifetime.
    return pageReply(
        loginPage(authorize, formTokens_.issue(authorize, context_.clock.now()), email, error),
        status);
}

bool IdentityProvider::isLimited(const QString& account, const QString& address,
                                 const QDateTime& now) {
    // The account limiter is asked first. Both calls also prune old failures.
    return accountLimiter_.isBlocked(account, now) ||
           (addressLimiter_ && addressLimiter_->isBlocked(address, now));
}

HttpReply IdentityProvider::submitForm(HttpRequest& request) {
    const QUrlQuery form = request.formBody();
    const AuthorizeRequest authorize = AuthorizeRequest::from(form);
    // The hidden fields come back from the client, so the whole request is checked again before
    // anything else.
    if (const QString problem = authorize.problem(context_.options); !problem.isEmpty())
        return pageReply(errorPage(problem), 400);
    const QString email =
        form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
    const QDateTime now = context_.clock.now();
    // A post without the token of a form this server showed for this request (another
    // site's, or a form left open too long) is not a sign-in; its password is not checked.
    const QString formToken = form.queryItemValue(QStringLiteral("form_token"), QUrl::FullyDecoded);
    if (!formTokens_.isValid(formToken, authorize, now)) {
        logLine(QStringLiteral("[IdP] sign-in refused: no valid form token"));
        return formAgain(
            authorize, email,
            QStringLiteral("ログイン画面の有効期限が切れました。もう一度入力してください。"), 403);
    }
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    // The limiter key is lower-cased, so "Ann@x" and "ann@x" share one failure count. The lookup
    // itself uses the typed email.
    const QString account = email.toLower();
    const QString address = request.remote.toString();
    // Refused before any hashing: guessing costs the server nothing once limited.
    if (isLimited(account, address, now)) {
        logLine(QStringLiteral("[IdP] sign-in refused: too many attempts"));
        return formAgain(
            authorize, email,
            QStringLiteral("試行回数が多すぎます。しばらくしてから再度お試しください。"), 429);
    }
    const std::optional<qint64> userId = checkPassword(email, password);
    if (!userId) {
        // A failure counts against both the account and the address.
        accountLimiter_.recordFailure(account, now);
        if (addressLimiter_)
            addressLimiter_->recordFailure(address, now);
        logLine(QStringLiteral("[IdP] sign-in refused"));
        return formAgain(authorize, email,
                         QStringLiteral("メールアドレスまたはパスワードが違います。"), 401);
    }
    // Only the account's failures are cleared; the address keeps its count after a success.
    accountLimiter_.clear(account);
    const auto user = context_.stores.users.byId(*userId);
    QUrl target(authorize.redirectUri);
    QUrlQuery query(target);
    query.addQueryItem(QStringLiteral("code"), issueCode(authorize, user->id));
    // State is percent-encoded before it is added, so characters like '&' or '=' stay inside its
    // value. An empty state is left out.
    if (!authorize.state.isEmpty())
        query.addQueryItem(QStringLiteral("state"),
                           QString::fromLatin1(QUrl::toPercentEncoding(authorize.state)));
    target.setQuery(query);
    logLine(QStringLiteral("[IdP] signed in user %1").arg(user->id));
    return HttpReply::redirect(target);
}

std::optional<qint64> IdentityProvider::checkPassword(const QString& email,
                                                      const QString& password) {
    const auto user = context_.stores.users.byEmail(email);
    // A stored hash is read only for a known account. Otherwise the empty string selects the dummy
    // hash.
    const QString stored = user ? context_.stores.users.passwordHash(email) : QString();
    // One path for every case: unknown accounts and accounts without a password are checked
    // against a hash of the same cost that nothing matches.
    const bool matches = PasswordHasher::verify(password, stored.isEmpty() ? dummyHash_ : stored);
    // All three checks come after the verify, so every case pays for one hash.
    if (!user || stored.isEmpty() || !matches)
        return std::nullopt;
    return user->id;
}

QString IdentityProvider::issueCode(const AuthorizeRequest& authorize, qint64 userId) {
    // Only the SHA-256 hex of the code is stored. The code itself is returned once, for the
    // redirect.
    const QString code = secrets::randomToken();
    OAuthCodeRecord record;
    record.clientId = authorize.clientId;
    record.redirectUri = authorize.redirectUri;
    record.userId = userId;
    record.codeChallenge = authorize.codeChallenge;
    // Expires codeLifetimeSeconds (600) after issue.
    record.expiresAt = Clock::format(context_.clock.now().addSecs(codeLifetimeSeconds));
    context_.stores.tokens.addCode(secrets::sha256Hex(code), record);
    return code;
}

// Only addresses listed in logoutRedirectUris are followed. Any other value gets a 400 page.
HttpReply IdentityProvider::endSession(HttpRequest& request) {
    const QString target = request.queryValue(QStringLiteral("post_logout_redirect_uri"));
    // Only registered addresses: anything else would make this an open redirect.
    if (!context_.options.logoutRedirectUris.contains(target)) {
        return pageReply(errorPage(QStringLiteral("登録されていないリダイレクト先です。")), 400);
    }
    return HttpReply::redirect(QUrl(target));
}

} // namespace velmio::devserver
