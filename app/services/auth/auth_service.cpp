/*
 * Signs the user in and out through the system browser. login counts an attempt and listens for
 * the redirect. It then opens the authorize URL and waits for a callback whose state matches.
 * After that it posts the code and PKCE verifier to the program's server, and stores the returned
 * token before parsing the account. cancelLogin bumps the attempt counter, so each later check in
 * login sees its attempt as stale, and it cancels the receiver's wait only when a sign-in owns it.
 * logout tells the server, clears the token whatever the answer, then opens the end-of-session
 * page and waits a bounded time for its redirect, logging failures rather than throwing.
 */
#include "services/auth/auth_service.h"

#include "core/log.h"
#include "models/parse_error.h"
#include "services/api/api_client.h"
#include "services/auth/auth_error.h"
#include "services/auth/pkce.h"
#include "services/auth/redirect_receiver.h"
#include "services/auth/token_storage.h"
#include "services/platform/browser_opener.h"

#include <QSysInfo>
#include <QUrlQuery>

namespace velmio {

namespace {

constexpr LogTag log("[AuthService]");

AuthError cancelled(const QString& message) {
    return AuthError(AuthError::Kind::UserCancelled, QStringLiteral("CANCELED"), message);
}

// The hand-over name belongs to another running copy of the program (or the tool): the
// browser's redirect would reach it instead of us, so there is no point in starting.
AuthError redirectInUse() {
    return AuthError(AuthError::Kind::Platform, QStringLiteral("redirect_in_use"),
                     QStringLiteral("別のヴェルミオがサインインの戻り先を使用中です。"
                                    "もう一方を終了してから再度お試しください。"));
}

AuthError noBrowser() {
    return AuthError(AuthError::Kind::Platform, QStringLiteral("browser_unavailable"),
                     QStringLiteral("ブラウザを開けませんでした"));
}

} // namespace

AuthService::AuthService(AppConfig config, ApiClient* api, TokenStorage* tokens,
                         BrowserOpener* browser, RedirectReceiver* redirects, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_api(api)
    , m_tokens(tokens)
    , m_browser(browser)
    , m_redirects(redirects) {}

QString AuthService::redirectUri() const {
    return m_config.applicationId + QStringLiteral("://auth/callback");
}

QUrl AuthService::authorizeUrl(const QString& challenge, const QString& state) const {
    QUrl url = m_config.identityBaseUrl;
    // Appends to the base URL's path, so a base with a path prefix keeps it.
    url.setPath(url.path() + QStringLiteral("/oauth/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), m_config.oauthClientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri());
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid profile email"));
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    // The query is already fully encoded, so StrictMode takes it as it is.
    url.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QUrl AuthService::endSessionUrl() const {
    const QString back = m_config.applicationId + QStringLiteral(".logout://logout-complete");
    // Stripping the trailing slash keeps the joined path from getting a double slash.
    const QByteArray base = m_config.identityBaseUrl.toEncoded(QUrl::StripTrailingSlash);
    // The return address is percent-encoded as a whole, so its ':' and '/' travel as one query
    // value.
    return QUrl::fromEncoded(
        base + "/auth/mobile-logout?post_logout_redirect_uri=" + QUrl::toPercentEncoding(back),
        QUrl::StrictMode);
}

// The application id is lower-cased before it is compared with the scheme; host "auth" and path
// "/callback" are the parts of redirectUri().
bool AuthService::isCallback(const QUrl& url, const QString& state) const {
    // The state ties the redirect to this attempt; anything else is not ours to use.
    return url.scheme() == m_config.applicationId.toLower() &&
           url.host() == QStringLiteral("auth") && url.path() == QStringLiteral("/callback") &&
           QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
}

QCoro::Task<AuthResult> AuthService::login(QString appVersion, QString deviceId) {
    // Guards against the service being destroyed while suspended; the code after each co_await
    // checks it before touching members.
    QPointer<AuthService> self(this);
    // The pre-increment makes this attempt the latest; any later increment, by login or
    // cancelLogin(), makes current() false.
    const quint64 attempt = ++m_attempt;
    // A fresh verifier and state for each attempt: only the S256 challenge goes into the URL, and
    // the verifier goes only to the server in the exchange.
    const QString verifier = Pkce::codeVerifier();
    const QString state = Pkce::state();
    const QUrl authorize = authorizeUrl(Pkce::challengeS256(verifier), state);
    // A newer attempt or cancelLogin() ends this one, at whichever wait it is.
    auto current = [self, attempt] { return self && self->m_attempt == attempt; };

    // Listen before the browser opens, so a quick redirect cannot arrive first.
    const bool listening = co_await m_redirects->listen();
    if (!current())
        throw cancelled(QStringLiteral("サインインが中断されました"));
    // Checked after current(), so a cancelled attempt reports cancellation rather than the
    // hand-over being in use.
    if (!listening)
        throw redirectInUse();
    // The wait starts now and is awaited after the browser opens. Its filter uses this attempt's
    // state, and it is bounded by m_limits.signIn.
    auto waiting = m_redirects->wait(
        [this, state](const QUrl& url) { return isCallback(url, state); }, m_limits.signIn);
    // Marks this attempt as the owner of the receiver's wait, so cancelLogin() knows to cancel it.
    m_waitingAttempt = attempt;
    const bool opened = co_await m_browser->open(authorize);
    // Only self is checked here: a cancelled attempt still passes through the wait below, which
    // ends on the receiver's cancel.
    if (!self)
        throw cancelled(QStringLiteral("サインインが中断されました"));
    if (!opened) {
        // Cancels the wait only if no newer attempt has taken the receiver. The wait is still
        // awaited, so its task finishes before the throw.
        if (current()) {
            m_waitingAttempt = 0;
            m_redirects->cancel();
        }
        co_await std::move(waiting);
        // If the attempt was cancelled meanwhile, cancellation is reported instead of the browser
        // failure.
        if (!current())
            throw cancelled(QStringLiteral("サインインが取り消されました"));
        throw noBrowser();
    }
    log(QStringLiteral("sign-in opened in the browser"));
    const RedirectReceiver::Result redirect = co_await std::move(waiting);
    // Clears the marker only while it still names this attempt, since a newer sign-in may already
    // own it.
    if (self && m_waitingAttempt == attempt)
        m_waitingAttempt = 0;
    if (!self)
        throw cancelled(QStringLiteral("サインインが中断されました"));
    // Each outcome other than Received becomes an AuthError: Superseded and TimedOut as
    // user-cancelled, and Unavailable as the hand-over in use.
    switch (redirect.outcome) {
    case RedirectReceiver::Outcome::Received:
        break;
    case RedirectReceiver::Outcome::Superseded:
        throw cancelled(QStringLiteral("サインインが取り消されました"));
    case RedirectReceiver::Outcome::TimedOut:
        throw cancelled(QStringLiteral("サインインの待ち時間を過ぎました"));
    case RedirectReceiver::Outcome::Unavailable:
        throw redirectInUse();
    }

    const QUrlQuery answer(redirect.url);
    // With error=access_denied and no description, the error is Platform with both code and
    // message "access_denied".
    const QString error = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty()) {
        const QString description =
            answer.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        throw AuthError(AuthError::Kind::Platform, error,
                        description.isEmpty() ? error : description);
    }
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The verifier is checked too, so the exchange never goes out without one.
    if (code.isEmpty() || verifier.isEmpty())
        throw AuthError::missingParameters();

    // The platform is fixed as "macos" here; the device id and app version come from the caller.
    const QJsonObject body{
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("redirect_uri"), redirectUri()},
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("platform"), QStringLiteral("macos")},
        {QStringLiteral("app_version"), appVersion},
    };
    const auto response = co_await m_api->post(QStringLiteral("/api/mobile/auth/exchange"), body);
    // Cancelled while the code was being exchanged: the user no longer waits for this
    // session, so it is not stored.
    if (!current())
        throw cancelled(QStringLiteral("サインインが中断されました"));
    const QJsonObject json = response.object();
    const QJsonValue token = json.value(QStringLiteral("token"));
    // An empty token would only look like a session: every request would go out unsigned.
    if (!token.isString() || token.toString().isEmpty())
        throw ParseError(QStringLiteral("token"), QStringLiteral("missing"));
    // The token is stored before the account is parsed, so a ParseError from fromJson is thrown
    // after the session has been saved.
    co_await m_tokens->writeToken(token.toString());
    log(QStringLiteral("signed in"));
    co_return AuthResult::fromJson(json);
}

void AuthService::cancelLogin() {
    // The bump alone fails login's current() checks. The receiver is cancelled only to wake a
    // login that is suspended on the redirect.
    ++m_attempt;
    // Only a sign-in's wait: the end-of-session page of a logout keeps its own.
    if (m_waitingAttempt != 0) {
        m_waitingAttempt = 0;
        m_redirects->cancel();
    }
}

QCoro::Task<AuthResult> AuthService::fetchMe() {
    const auto response = co_await m_api->get(QStringLiteral("/api/mobile/auth/me"));
    // Same parsing as sign-in; a ParseError reaches the caller.
    co_return AuthResult::fromJson(response.object());
}

QCoro::Task<> AuthService::logout() {
    QPointer<AuthService> self(this);
    try {
        co_await m_api->post(QStringLiteral("/api/mobile/auth/logout"));
    } catch (...) {
        // Best effort: the session ends here whatever the server says.
    }
    // Stops if the service was destroyed during the call, so only a live service clears the token.
    if (!self)
        co_return;
    // Cleared before the browser step, so the local session is over even if the end-of-session
    // page never answers.
    co_await m_tokens->clear();
    if (!self)
        co_return;
    const QUrl url = endSessionUrl();
    log(QStringLiteral("SSO logout: ") + url.toString(QUrl::FullyEncoded));
    co_await awaitEndOfSession();
}

QCoro::Task<> AuthService::awaitEndOfSession() {
    QPointer<AuthService> self(this);
    // Any URL with this scheme ends the wait; unlike sign-in, no state is compared.
    const QString scheme = m_config.applicationId.toLower() + QStringLiteral(".logout");
    const bool listening = co_await m_redirects->listen();
    if (!self)
        co_return;
    QString failure;
    // Failures are only collected for the log below, because logout never fails.
    if (!listening) {
        failure = QStringLiteral("no redirect receiver");
    } else {
        auto waiting = m_redirects->wait(
            [scheme](const QUrl& url) { return url.scheme() == scheme; }, m_limits.logoutRedirect);
        const bool opened = co_await m_browser->open(endSessionUrl());
        if (!self)
            co_return;
        if (!opened) {
            failure = QStringLiteral("no browser could be started");
            // Ends the wait at once instead of letting it run to m_limits.logoutRedirect; the wait
            // is still awaited below.
            m_redirects->cancel();
        }
        const RedirectReceiver::Result redirect = co_await std::move(waiting);
        // An earlier failure keeps its reason. Otherwise TimedOut is told apart from every other
        // outcome that is not Received.
        if (failure.isEmpty() && redirect.outcome == RedirectReceiver::Outcome::TimedOut)
            failure = QStringLiteral("timed out");
        else if (failure.isEmpty() && redirect.outcome != RedirectReceiver::Outcome::Received)
            failure = QStringLiteral("cancelled");
    }
    if (!failure.isEmpty())
        log(QStringLiteral("SSO logout cancelled/failed: ") + failure);
}

} // namespace velmio
