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
    const auto user = context_.stores.users.byEmail(email);
    const QString stored = context_.stores.users.passwordHash(email);
    if (!user || stored.isEmpty() || !PasswordHasher::verify(password, stored)) {
        logLine(QStringLiteral("[IdP] sign-in refused"));
        return HttpReply::html(
            loginPage(authorize, email,
                      QStringLiteral("メールアドレスまたはパスワードが違います。")),
            401);
    }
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
