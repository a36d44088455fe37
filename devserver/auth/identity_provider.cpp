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

IdentityProvider::IdentityProvider(ApiContext& context)
    : context_(context)
    , accountLimiter_(context.options.signInAttemptLimit, context.options.signInWindowSeconds)
    , addressLimiter_(context.options.signInAttemptLimit * 3, context.options.signInWindowSeconds)
    , dummyHash_(PasswordHasher(context.options.passwordIterations).hash(secrets::randomToken())) {}

void IdentityProvider::install(RouteTable& table) {
    table.open(QStringLiteral("GET"), QStringLiteral("/oauth/authorize"),
               [this](HttpRequest& r) { return showForm(r); });
    table.open(QStringLiteral("POST"), QStringLiteral("/oauth/authorize"),
               [this](HttpRequest& r) { return submitForm(r); });
    table.open(QStringLiteral("GET"), QStringLiteral("/auth/mobile-logout"),
               [this](HttpRequest& r) { return endSession(r); });
}

HttpReply IdentityProvider::showForm(HttpRequest& request) {
    const AuthorizeRequest authorize = AuthorizeRequest::from(request.query);
    if (const QString problem = authorize.problem(context_.options); !problem.isEmpty())
        return HttpReply::html(errorPage(problem), 400);
    return HttpReply::html(loginPage(authorize, {}, {}));
}

HttpReply IdentityProvider::submitForm(HttpRequest& request) {
    const QUrlQuery form = request.formBody();
    const AuthorizeRequest authorize = AuthorizeRequest::from(form);
    if (const QString problem = authorize.problem(context_.options); !problem.isEmpty())
        return HttpReply::html(errorPage(problem), 400);
    const QString email =
        form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
    const QString password = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    const QString account = email.toLower();
    const QString address = request.remote.toString();
    const QDateTime now = context_.clock.now();
    // Refused before any hashing: guessing costs the server nothing once limited.
    if (accountLimiter_.isBlocked(account, now) || addressLimiter_.isBlocked(address, now)) {
        logLine(QStringLiteral("[IdP] sign-in refused: too many attempts"));
        return HttpReply::html(
            loginPage(authorize, email,
                      QStringLiteral("試行回数が多すぎます。しばらくしてから再度お試しください。")),
            429);
    }
    const std::optional<qint64> userId = checkPassword(email, password);
    if (!userId) {
        accountLimiter_.recordFailure(account, now);
        addressLimiter_.recordFailure(address, now);
        logLine(QStringLiteral("[IdP] sign-in refused"));
        return HttpReply::html(
            loginPage(authorize, email,
                      QStringLiteral("メールアドレスまたはパスワードが違います。")),
            401);
    }
    accountLimiter_.clear(account);
    const auto user = context_.stores.users.byId(*userId);
    QUrl target(authorize.redirectUri);
    QUrlQuery query(target);
    query.addQueryItem(QStringLiteral("code"), issueCode(authorize, user->id));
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
    const QString stored = user ? context_.stores.users.passwordHash(email) : QString();
    // One path for every case: unknown accounts and accounts without a password are checked
    // against a hash of the same cost that nothing matches.
    const bool matches = PasswordHasher::verify(password, stored.isEmpty() ? dummyHash_ : stored);
    if (!user || stored.isEmpty() || !matches)
        return std::nullopt;
    return user->id;
}

QString IdentityProvider::issueCode(const AuthorizeRequest& authorize, qint64 userId) {
    const QString code = secrets::randomToken();
    OAuthCodeRecord record;
    record.clientId = authorize.clientId;
    record.redirectUri = authorize.redirectUri;
    record.userId = userId;
    record.codeChallenge = authorize.codeChallenge;
    record.expiresAt = Clock::format(context_.clock.now().addSecs(codeLifetimeSeconds));
    context_.stores.tokens.addCode(secrets::sha256Hex(code), record);
    return code;
}

HttpReply IdentityProvider::endSession(HttpRequest& request) {
    const QString target = request.queryValue(QStringLiteral("post_logout_redirect_uri"));
    // Only registered addresses: anything else would make this an open redirect.
    if (!context_.options.logoutRedirectUris.contains(target)) {
        return HttpReply::html(errorPage(QStringLiteral("登録されていないリダイレクト先です。")),
                               400);
    }
    return HttpReply::redirect(QUrl(target));
}

} // namespace velmio::devserver
