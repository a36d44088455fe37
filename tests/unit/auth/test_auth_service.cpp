// The browser step of sign-in: the authorisation request, the redirect back through the
// hand-over, cancellation and the callback's errors. No exchange happens here.
#include "log_capture.h"
#include "screens/login/login_failure.h"
#include "scripted_http_server.h"
#include "services/api/api_client.h"
#include "services/auth/auth_error.h"
#include "services/auth/auth_service.h"
#include "services/auth/redirect_receiver.h"
#include "services/auth/token_storage.h"
#include "services/auth/url_handover_client.h"
#include "services/auth/url_handover_server.h"
#include "services/platform/browser_opener.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

class RecordingBrowser : public BrowserOpener {
public:
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url);
        co_return works;
    }
    QList<QUrl> opened;
    bool works = true;
};

AppConfig config(const QUrl& api = QUrl(QStringLiteral("http://127.0.0.1:9"))) {
    AppConfig c;
    c.applicationId = QStringLiteral("app.velmio.desktop");
    c.identityBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    c.apiBaseUrl = api;
    c.oauthClientId = QStringLiteral("6f1c2a9e-3b7d-4e58-9c0a-1d2e3f4a5b6c");
    return c;
}

// What a sign-in ended with: the error kind, code and message.
struct Failure {
    AuthError::Kind kind;
    QString code;
    QString message;
};

} // namespace

class TestAuthService : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<RecordingBrowser> m_browser;
    std::unique_ptr<RedirectReceiver> m_redirects;
    std::unique_ptr<AuthService> m_auth;

    QString socket() const { return m_dir.filePath(QStringLiteral("handover")); }

    // Starts a sign-in and waits until the browser was asked to open the authorisation page.
    QCoro::Task<AuthResult> begin() {
        const auto before = m_browser->opened.size();
        auto task = m_auth->login(QStringLiteral("1.0.0"), QStringLiteral("device"));
        if (!test::waitUntil([&] { return m_browser->opened.size() > before; }))
            qFatal("the browser was never opened");
        return task;
    }

    QString lastState() const {
        return QUrlQuery(m_browser->opened.last()).queryItemValue(QStringLiteral("state"));
    }

    void deliver(const QString& query) {
        const QUrl url(QStringLiteral("app.velmio.desktop://auth/callback?") + query);
        QVERIFY(test::await(UrlHandoverClient::send(socket(), url)));
    }

    static Failure failureOf(QCoro::Task<AuthResult> task) {
        try {
            test::await(std::move(task));
        } catch (const AuthError& e) {
            return {e.kind(), e.code(), e.message()};
        }
        qFatal("sign-in did not fail with an AuthError");
    }

private Q_SLOTS:
    void init() { build(config()); }

    void build(const AppConfig& c) {
        cleanup();
        m_tokens = std::make_unique<TokenStorage>(c);
        m_api = std::make_unique<ApiClient>(c, m_tokens.get());
        m_browser = std::make_unique<RecordingBrowser>();
        m_redirects = std::make_unique<RedirectReceiver>(socket());
        m_auth = std::make_unique<AuthService>(c, m_api.get(), m_tokens.get(), m_browser.get(),
                                               m_redirects.get());
    }

    void cleanup() {
        m_auth.reset();
        m_redirects.reset();
        m_api.reset();
        m_tokens.reset();
    }

    // The authorisation request is checked parameter by parameter; only its path is compared, not
    // its host.
    void authorizationRequestCarriesPkceAndState() {
        auto task = begin();
        const QUrl url = m_browser->opened.last();
        QCOMPARE(url.path(), QStringLiteral("/oauth/authorize"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("response_type"), QStringLiteral("code"));
        QCOMPARE(query.queryItemValue("client_id"), config().oauthClientId);
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 QStringLiteral("app.velmio.desktop://auth/callback"));
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
                 QStringLiteral("openid profile email"));
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        // An S256 challenge is the SHA-256 digest of the verifier in base64url without padding: 32
        // bytes give ceil(32 × 4 / 3) = 43 characters, whatever the verifier is.
        QCOMPARE(query.queryItemValue("code_challenge").size(), 43);
        QVERIFY(!lastState().isEmpty());
        // Nothing answers this attempt, so the receiver is cancelled to end the wait; the task
        // must then fail as UserCancelled rather than hang.
        m_redirects->cancel();
        QCOMPARE(failureOf(std::move(task)).kind, AuthError::Kind::UserCancelled);
    }

    // Only one sign-in waits at a time. Starting a second ends the first, which is reported as a
    // cancellation with code CANCELED. The second is never answered and ends under the shorter
    // limits set on the next line, also as UserCancelled.
    void newerAttemptOrTimeLimitCancelsTheWaitingOne() {
        auto first = begin();
        const QString firstState = lastState();
        m_auth->setLimits({200ms, 1s});
        auto second = begin();
        // Each attempt draws a fresh state, so a redirect meant for the first can never satisfy
        // the second.
        QVERIFY(lastState() != firstState);

        const Failure superseded = failureOf(std::move(first));
        QCOMPARE(superseded.kind, AuthError::Kind::UserCancelled);
        QCOMPARE(superseded.code, QStringLiteral("CANCELED"));
        QCOMPARE(failureOf(std::move(second)).kind, AuthError::Kind::UserCancelled);
    }

    // The redirect echoes the right state but has no code, so there is nothing to exchange and the
    // sign-in fails as MissingParameters.
    void callbackWithoutCodeLacksTheParameters() {
        auto task = begin();
        deliver(QStringLiteral("state=") + lastState());
        const Failure failure = failureOf(std::move(task));
        QCOMPARE(failure.kind, AuthError::Kind::MissingParameters);
        QCOMPARE(failure.message, QStringLiteral("認証に必要なパラメータが取得できませんでした"));
    }

    // A redirect of another attempt (or forged by another program) is not used: the
    // waiting sign-in takes only its own state.
    void callbackWithForeignStateIsIgnored() {
        // Two redirects arrive in order. If the first, with a wrong state, were taken, the task
        // would go on to exchange "stolen" instead of failing with access_denied.
        auto task = begin();
        deliver(QStringLiteral("code=stolen&state=not-ours"));
        deliver(QStringLiteral("error=access_denied&error_description=denied&state=") +
                lastState());
        // The provider's error and error_description come back as the AuthError's code and
        // message.
        const Failure failure = failureOf(std::move(task));
        QCOMPARE(failure.kind, AuthError::Kind::Platform);
        QCOMPARE(failure.code, QStringLiteral("access_denied"));
        QCOMPARE(failure.message, QStringLiteral("denied"));
    }

    // Failures the user must hear about: the login screen stays quiet about
    // "authorize_failed", so these carry codes of their own.
    void browserThatCannotOpenFailsVisibly() {
        // With works false, open() still records the URL, so begin() returns, but login learns
        // that no browser took it.
        m_browser->works = false;
        auto task = begin();
        const Failure failure = failureOf(std::move(task));
        QCOMPARE(failure.kind, AuthError::Kind::Platform);
        QCOMPARE(failure.code, QStringLiteral("browser_unavailable"));
        // loginFailureMessage gives a value for browser_unavailable, so the login screen shows
        // this failure.
        QVERIFY(loginFailureMessage(
                    std::make_exception_ptr(AuthError(failure.kind, failure.code, failure.message)))
                    .has_value());
    }

    void redirectHeldByAnotherCopyFailsVisibly() {
        // The server binds the hand-over name first, so the receiver that login needs cannot
        // listen on it.
        UrlHandoverServer other(socket()); // a running copy that took the name first
        QVERIFY(test::await(other.listen()));
        // login is called directly because begin() would stop the run waiting for a browser open
        // that never comes.
        auto task = m_auth->login(QStringLiteral("1.0.0"), QStringLiteral("device"));
        const Failure failure = failureOf(std::move(task));
        QCOMPARE(failure.code, QStringLiteral("redirect_in_use"));
        // The failure comes before the authorisation page is requested.
        QVERIFY(m_browser->opened.isEmpty());
        const auto shown = loginFailureMessage(
            std::make_exception_ptr(AuthError(failure.kind, failure.code, failure.message)));
        // The screen shows exactly the error's own message, and that message must not be empty.
        QCOMPARE(shown.value_or(QString()), failure.message);
        QVERIFY(!failure.message.isEmpty());
    }

    // The user gave up in the browser: cancelling ends the wait at once, and the redirect
    // that still comes later is used by nobody.
    void cancelEndsTheWaitAsUserCancelled() {
        // cancelLogin ends the wait. loginFailureMessage then gives no value for the cancellation,
        // so the screen stays quiet.
        auto task = begin();
        const QString state = lastState();
        m_auth->cancelLogin();
        const Failure failure = failureOf(std::move(task));
        QCOMPARE(failure.kind, AuthError::Kind::UserCancelled);
        QVERIFY(!loginFailureMessage(std::make_exception_ptr(
                                         AuthError(failure.kind, failure.code, failure.message)))
                     .has_value());

        // The capture starts only after the cancel, so the line it finds comes from the late
        // redirect.
        test::LogCapture capture;
        // The state is the cancelled attempt's own, yet the redirect is still only logged as
        // ignored.
        deliver(QStringLiteral("code=late&state=") + state);
        QVERIFY(
            test::waitUntil([&] { return capture.contains(QStringLiteral("redirect ignored")); }));
    }

    // Cancelled while the code is being exchanged: the session that the server still
    // sends is not stored.
    void cancelDuringTheExchangeStoresNothing() {
        // The scripted server answers the code exchange. build() points the API base URL at it, so
        // the exchange request reaches it.
        test::ScriptedHttpServer server;
        QVERIFY(server.listen());
        build(config(server.baseUrl()));
        // Tokens are cleared first, so the final nullopt shows that nothing was stored after the
        // cancel.
        test::await(m_tokens->clear());
        auto answer = test::ScriptedResponse::json(
            QJsonObject{{QStringLiteral("token"), QStringLiteral("late-token")},
                        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 1}}},
                        {QStringLiteral("tenants"), QJsonArray{}}});
        // The 300 ms delay keeps the answer in flight, so the cancel lands during the exchange.
        answer.delay = 300ms;
        server.enqueue(answer);

        auto task = begin();
        deliver(QStringLiteral("code=abc&state=") + lastState());
        // The code goes out only after a real redirect. Waiting for the request makes sure the
        // exchange has begun before cancelLogin.
        QVERIFY(server.waitForRequests(1));
        m_auth->cancelLogin();
        QCOMPARE(failureOf(std::move(task)).kind, AuthError::Kind::UserCancelled);
        // No token was stored, so "late-token" from the answer was dropped.
        QCOMPARE(test::await(m_tokens->readToken()), std::nullopt);
    }

    // The result is the identity base URL plus /auth/mobile-logout, with the applicationId plus
    // ".logout" redirect given as one query value: ":" becomes %3A and each "/" becomes %2F.
    void endSessionAddressEscapesTheRedirect() {
        QCOMPARE(m_auth->endSessionUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:9/auth/mobile-logout?post_logout_redirect_uri="
                                "app.velmio.desktop.logout%3A%2F%2Flogout-complete"));
    }
};

QTEST_GUILESS_MAIN(TestAuthService)
#include "test_auth_service.moc"
