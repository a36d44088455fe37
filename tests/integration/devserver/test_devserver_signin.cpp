// The identity provider and the sign-in exchange of the local server, driven over HTTP.
#include "devserver_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using velmio::test::DevServerFixture;

namespace {

// Builds the S256 code challenge: the SHA-256 digest of the verifier's Latin-1 bytes in base64url,
// with the trailing '=' padding dropped. The server must recompute the same value from
// code_verifier at exchange.
QString challengeOf(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// One fixed verifier shared by every test. The challenge in authorizeQuery and the verifier sent
// to exchange therefore agree unless a test changes one on purpose. logNeverShowsSecrets also
// searches the log for it.
const QString verifier = QStringLiteral("verifier-0123456789-0123456789-0123456789-abcdef");

// Builds a complete, valid authorisation request for the registered client. Tests break it by
// replacing one item at a time.
QUrlQuery
authorizeQuery(const QString& redirectUri = QLatin1String(DevServerFixture::redirectUri)) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), QLatin1String(DevServerFixture::oauthClientId));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid profile email"));
    // The state already holds a percent-encoded '&', which QUrlQuery keeps as written. The
    // redirect must therefore hand back exactly "a&b" once fully decoded, so the server neither
    // drops nor double-encodes it.
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("a%26b"));
    query.addQueryItem(QStringLiteral("code_challenge"), challengeOf(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    return query;
}

} // namespace

// Most tests share one server. Tests about limits or a kept database start their own fixture, so
// their counters and files stay apart from the shared one.
class TestDevServerSignIn : public QObject {
    Q_OBJECT

    DevServerFixture server;

    // Loads and posts the login form; gives the status and the redirect's code (empty when
    // none).
    static std::pair<int, QString> loginOn(DevServerFixture& on, const QString& email,
                                           const QString& password) {
        // Location is empty when the server does not redirect, so the returned code is empty on
        // 401, 403 or 429.
        const auto reply = on.submitLoginForm(authorizeQuery(), email, password);
        const QUrl location(QString::fromUtf8(reply.header("Location")));
        return {reply.status,
                QUrlQuery(location).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)};
    }

    // Loads and posts the login form and returns the redirect's query (empty when it did not
    // redirect).
    QUrlQuery login(const QString& password, int expectedStatus = 302) {
        const auto reply =
            server.submitLoginForm(authorizeQuery(), QStringLiteral("alice@velmio.test"), password);
        // An unexpected status is only logged; the caller's own checks on the returned query then
        // report the failure.
        if (reply.status != expectedStatus)
            qWarning() << "login answered" << reply.status;
        const QUrl location(QString::fromUtf8(reply.header("Location")));
        return QUrlQuery(location);
    }

    DevServerFixture::Reply
    exchange(const QString& code, const QString& codeVerifier,
             const QString& redirect = QLatin1String(DevServerFixture::redirectUri)) {
        return exchangeOn(server, code, codeVerifier, redirect);
    }

    static DevServerFixture::Reply
    exchangeOn(DevServerFixture& on, const QString& code, const QString& codeVerifier,
               const QString& redirect = QLatin1String(DevServerFixture::redirectUri)) {
        // No bearer token is sent: the code, the verifier and the redirect alone must identify the
        // caller. device_id, platform and app_version are fixed values.
        return on.request("POST", QStringLiteral("/api/mobile/auth/exchange"), {},
                          {{QStringLiteral("code"), code},
                           {QStringLiteral("code_verifier"), codeVerifier},
                           {QStringLiteral("redirect_uri"), redirect},
                           {QStringLiteral("device_id"), QStringLiteral("test")},
                           {QStringLiteral("platform"), QStringLiteral("macos")},
                           {QStringLiteral("app_version"), QStringLiteral("1.0.0")}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.errorText())); }

    // An empty param keeps the valid query. Otherwise exactly that one item is replaced by a bad
    // value, and the server must answer 400.
    void authorizeShowsLoginFormForRegisteredClientOnly_data() {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("valid") << QString() << QString() << 200;
        QTest::newRow("unknown client") << "client_id"
                                        << "00000000-0000-0000-0000-000000000000" << 400;
        QTest::newRow("other redirect") << "redirect_uri"
                                        << "https://evil.example/cb" << 400;
        QTest::newRow("plain method") << "code_challenge_method"
                                      << "plain" << 400;
        QTest::newRow("token flow") << "response_type"
                                    << "token" << 400;
        QTest::newRow("short challenge") << "code_challenge"
                                         << "abc" << 400;
    }
    void authorizeShowsLoginFormForRegisteredClientOnly() {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(int, status);
        QUrlQuery query = authorizeQuery();
        if (!param.isEmpty()) {
            // Removing before adding makes the bad value replace the good one, instead of sending
            // two items with the same key.
            query.removeQueryItem(param);
            query.addQueryItem(param, value);
        }
        const auto reply = server.request("GET", QStringLiteral("/oauth/authorize?") +
                                                     query.toString(QUrl::FullyEncoded));
        QCOMPARE(reply.status, status);
        // Even refusals are HTML pages, and only the 200 page carries the password field, so an
        // error page never offers a login.
        QVERIFY(reply.header("Content-Type").startsWith("text/html"));
        QCOMPARE(reply.body.contains("name=\"password\""), status == 200);
    }

    void loginRedirectsWithCodeAndState() {
        const QUrlQuery redirect = login(QStringLiteral("velmio-demo"));
        QVERIFY(!redirect.queryItemValue(QStringLiteral("code")).isEmpty());
        QCOMPARE(redirect.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded),
                 QStringLiteral("a&b"));
    }

    void wrongPasswordShowsFormAgainWithoutCode() {
        // On 401 there is no Location header, so the parsed query is empty and has no code.
        const QUrlQuery redirect = login(QStringLiteral("wrong"), 401);
        QVERIFY(redirect.queryItemValue(QStringLiteral("code")).isEmpty());
    }

    void exchangeAnswersTokenUserTenantsAndVersionsOnce() {
        const QString code =
            login(QStringLiteral("velmio-demo")).queryItemValue(QStringLiteral("code"));
        const auto first = exchange(code, verifier);
        QCOMPARE(first.status, 200);
        const QJsonObject answer = first.json();
        // Only a lower bound on the token's length is checked, not its format.
        QVERIFY(answer.value(QStringLiteral("token")).toString().size() >= 32);
        QCOMPARE(answer.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("email"))
                     .toString(),
                 QStringLiteral("alice@velmio.test"));
        // alice belongs to two tenants in the demo data.
        QCOMPARE(answer.value(QStringLiteral("tenants")).toArray().size(), 2);
        QVERIFY(answer.value(QStringLiteral("app_versions"))
                    .toObject()
                    .contains(QStringLiteral("macos")));
        // Codes are single-use.
        QCOMPARE(exchange(code, verifier).status, 422);
        // The token works, and stops working after logout.
        const QString token = answer.value(QStringLiteral("token")).toString();
        QCOMPARE(server.request("GET", QStringLiteral("/api/mobile/auth/me"), token).status, 200);
        QCOMPARE(server.request("POST", QStringLiteral("/api/mobile/auth/logout"), token).status,
                 200);
        QCOMPARE(server.request("GET", QStringLiteral("/api/mobile/auth/me"), token).status, 401);
    }

    // Each refused attempt changes one thing: the verifier gains a character, the redirect
    // differs, or the code is invented. The rightful exchange comes last so that it runs after all
    // the failures.
    void exchangeRefusesCodeBoundToOtherVerifierOrRedirect() {
        const QString code =
            login(QStringLiteral("velmio-demo")).queryItemValue(QStringLiteral("code"));
        QCOMPARE(exchange(code, verifier + QStringLiteral("x")).status, 422);
        QCOMPARE(exchange(code, verifier, QStringLiteral("app.velmio.desktop://other")).status,
                 422);
        QCOMPARE(exchange(QStringLiteral("made-up"), verifier).status, 422);
        // A refused attempt does not burn the code for its rightful holder.
        QCOMPARE(exchange(code, verifier).status, 200);
    }

    void unknownTokenIsUnauthorised() {
        // Covers a token never issued, no token at all, and a tenant route besides /auth/me; each
        // must get 401.
        QCOMPARE(
            server.request("GET", QStringLiteral("/api/mobile/auth/me"), QStringLiteral("nope"))
                .status,
            401);
        QCOMPARE(server.request("GET", QStringLiteral("/api/mobile/auth/me")).status, 401);
        QCOMPARE(server.request("GET", QStringLiteral("/api/mobile/velmio/rooms")).status, 401);
    }

    void logoutPageRedirectsOnlyToRegisteredAddress() {
        // The registered logout address is sent percent-encoded and must come back decoded in
        // Location. A web address instead gets 400.
        const auto ok =
            server.request("GET", QStringLiteral("/auth/mobile-logout?post_logout_redirect_uri=") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
                                          "app.velmio.desktop.logout://logout-complete"))));
        QCOMPARE(ok.status, 302);
        QCOMPARE(ok.header("Location"), QByteArray("app.velmio.desktop.logout://logout-complete"));
        const auto open = server.request(
            "GET", QStringLiteral(
                       "/auth/mobile-logout?post_logout_redirect_uri=https%3A%2F%2Fevil.example"));
        QCOMPARE(open.status, 400);
    }

    // Failures count against the code they name: bogus codes from the same address lock
    // nobody out, while guesses at one code's verifier end with 429 for that code.
    void failedExchangesCountAgainstTheirCode() {
        // A separate server with the exchange limit lowered to 3. Five bogus codes from one client
        // exceed that count, yet a fresh code still exchanges, so failures count per code and not
        // per client.
        DevServerFixture limited;
        QVERIFY2(
            limited.start({true, {QStringLiteral("--exchange-attempts"), QStringLiteral("3")}}),
            qPrintable(limited.errorText()));
        const QString alice = QStringLiteral("alice@velmio.test");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(exchangeOn(limited, QStringLiteral("bogus-%1").arg(i), verifier).status, 422);
        const QString fresh = loginOn(limited, alice, QStringLiteral("velmio-demo")).second;
        QCOMPARE(exchangeOn(limited, fresh, verifier).status, 200);

        const QString guessed = loginOn(limited, alice, QStringLiteral("velmio-demo")).second;
        QVERIFY(!guessed.isEmpty());
        // Replacing only the first character keeps the length, so only the value is wrong.
        const QString wrongVerifier = QString(verifier).replace(0, 1, QLatin1Char('X'));
        // Three wrong verifiers reach the limit of 3. The fourth try is refused with 429 even
        // though its verifier is right.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(exchangeOn(limited, guessed, wrongVerifier).status, 422);
        QCOMPARE(exchangeOn(limited, guessed, verifier).status, 429);
    }

    // Failed sign-ins are limited per account; per address only when that limit is set (on
    // loopback every client has the same address). A limited attempt is refused before its
    // password is checked.
    void failedSignInsAreLimited_data() {
        // arguments are appended to "--sign-in-attempts 2"; afterManyFailures is the status carol
        // must get once the steps have run.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("afterManyFailures");
        QTest::newRow("per account only (default)") << QStringList{} << 302;
        QTest::newRow("per address when set")
            << QStringList{QStringLiteral("--sign-in-address-attempts"), QStringLiteral("6")}
            << 429;
    }
    void failedSignInsAreLimited() {
        QFETCH(QStringList, arguments);
        QFETCH(int, afterManyFailures);
        DevServerFixture limited;
        QVERIFY2(limited.start(
                     {true, QStringList{QStringLiteral("--sign-in-attempts"), QStringLiteral("2")} +
                                arguments}),
                 qPrintable(limited.errorText()));
        const QString right = QStringLiteral("velmio-demo");
        const QString wrong = QStringLiteral("wrong");
        // password refers to right or wrong, which outlive the array. alice's two failures plus
        // one each for nobody to nobody4 make the six failures from the one address. Each unknown
        // name fails once, so none reaches its own limit of 2.
        const struct {
            const char* email;
            const QString& password;
            int status;
        } steps[] = {
            {"alice@velmio.test", wrong, 401},   {"alice@velmio.test", wrong, 401},
            {"alice@velmio.test", right, 429},  // the account's limit
            {"bob@velmio.test", right, 302},    // other accounts go on
            {"nobody@velmio.test", wrong, 401}, // unknown accounts answer like known ones
            {"nobody2@velmio.test", wrong, 401}, {"nobody3@velmio.test", wrong, 401},
            {"nobody4@velmio.test", wrong, 401},
        };
        for (const auto& step : steps)
            QCOMPARE(loginOn(limited, QString::fromLatin1(step.email), step.password).first,
                     step.status);
        // Six failures from this address so far.
        QCOMPARE(loginOn(limited, QStringLiteral("carol@velmio.test"), right).first,
                 afterManyFailures);
    }

    // Everyone on a local server shares 127.0.0.1: wrong passwords on other accounts, however
    // many, do not lock anybody else out.
    void wrongPasswordsOfOthersLockNobodyOut() {
        // A fresh server with default limits, so no counters from the shared server play a part.
        DevServerFixture fresh;
        QVERIFY2(fresh.start(), qPrintable(fresh.errorText()));
        // i % 4 spreads the 31 failures over guess0 to guess3, 7 or 8 each, and every one must
        // still answer 401; dave then signs in normally.
        for (int i = 0; i < 31; ++i) {
            QCOMPARE(loginOn(fresh, QStringLiteral("guess%1@velmio.test").arg(i % 4),
                             QStringLiteral("wrong"))
                         .first,
                     401);
        }
        QCOMPARE(
            loginOn(fresh, QStringLiteral("dave@velmio.test"), QStringLiteral("velmio-demo")).first,
            302);
    }

    // The login form may not be framed by another site, and a post counts only with the
    // token of a form this server showed for the same authorisation request.
    void loginPageRefusesFramesAndForeignPosts_data() {
        // An empty token means no form_token item is sent at all.
        QTest::addColumn<QString>("token"); // "*" stands for the form's own
        QTest::addColumn<QString>("changedParameter");
        QTest::addColumn<int>("status");
        QTest::newRow("the form's own token") << "*" << QString() << 302;
        QTest::newRow("no token") << QString() << QString() << 403;
        // A value this server never issued.
        QTest::newRow("a made-up token") << "1700000000.bm90LWEtc2lnbmF0dXJl" << QString() << 403;
        QTest::newRow("the token of another request") << "*"
                                                      << "state" << 403;
        QTest::newRow("the token with another challenge") << "*"
                                                          << "code_challenge" << 403;
    }
    void loginPageRefusesFramesAndForeignPosts() {
        QFETCH(QString, token);
        QFETCH(QString, changedParameter);
        QFETCH(int, status);
        // The form is fetched again for each row, so own is the token for exactly this query.
        const auto page = server.request("GET", QStringLiteral("/oauth/authorize?") +
                                                    authorizeQuery().toString(QUrl::FullyEncoded));
        QCOMPARE(page.status, 200);
        QCOMPARE(page.header("X-Frame-Options"), QByteArray("DENY"));
        QVERIFY(page.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        // Extracts the hidden form_token value from the HTML; being static, the pattern is built
        // once for all rows.
        static const QRegularExpression field(
            QStringLiteral("name=\"form_token\" value=\"([^\"]+)\""));
        const QString own = field.match(QString::fromUtf8(page.body)).captured(1);
        QVERIFY(!own.isEmpty());

        QUrlQuery form = authorizeQuery();
        // Changing state or code_challenge after the page was issued turns the post into a
        // different request, so the page's token must then get 403.
        if (!changedParameter.isEmpty()) {
            form.removeQueryItem(changedParameter);
            form.addQueryItem(changedParameter,
                              changedParameter == QLatin1String("state")
                                  ? QStringLiteral("other")
                                  : challengeOf(verifier + QStringLiteral("-other")));
        }
        if (!token.isEmpty()) {
            form.addQueryItem(QStringLiteral("form_token"),
                              token == QLatin1String("*") ? own : token);
        }
        // The form fields travel in the same query as the authorisation items. The '@' is written
        // as %40, which QUrlQuery keeps as given.
        form.addQueryItem(QStringLiteral("email"), QStringLiteral("erin%40velmio.test"));
        form.addQueryItem(QStringLiteral("password"), QStringLiteral("velmio-demo"));
        // Posts the encoded query as a url-encoded body, the way a browser submits the form.
        const auto reply = server.requestRaw("POST", QStringLiteral("/oauth/authorize"), {},
                                             form.toString(QUrl::FullyEncoded).toUtf8(),
                                             "application/x-www-form-urlencoded");
        QCOMPARE(reply.status, status);
        // Only a 302 may carry a code in Location.
        QCOMPARE(reply.header("Location").contains("code="), status == 302);
        if (status != 302) {
            // The form again, framed by nobody either, with a fresh token to try once more.
            QCOMPARE(reply.header("X-Frame-Options"), QByteArray("DENY"));
            QVERIFY(field.match(QString::fromUtf8(reply.body)).hasMatch());
        }
    }

    // The demo keeps its database file between runs: seeding it again must not stop the
    // server from starting, and what was written stays.
    void demoSeedOnAKeptDatabaseStartsAgain() {
        // Holds the database file for both servers and is removed when the test ends.
        QTemporaryDir dir;
        DevServerFixture::Options options;
        options.extraArguments = {QStringLiteral("--db"),
                                  dir.filePath(QStringLiteral("demo.sqlite"))};
        QString token;
        {
            // The inner block ends first's lifetime before second opens the same file.
            DevServerFixture first;
            QVERIFY2(first.start(options), qPrintable(first.errorText()));
            token = first.signIn(QStringLiteral("alice@velmio.test"));
            QVERIFY(!token.isEmpty());
        }
        DevServerFixture second;
        QVERIFY2(second.start(options), qPrintable(second.errorText()));
        // The second start has to notice the existing demo data and say so in its log, instead of
        // failing on the seed.
        QVERIFY(second.log().contains(QStringLiteral("demo data already present")));
        // A token issued by the first server still works on the second, so sessions are kept in
        // the file.
        QCOMPARE(second.request("GET", QStringLiteral("/api/mobile/auth/me"), token).status, 200);
    }

    // Runs last on the shared server, whose log has seen every earlier sign-in and exchange. The
    // log must show the requested route, yet none of bob's token, the demo password or the shared
    // verifier.
    void logNeverShowsSecrets() {
        const QString token = server.signIn(QStringLiteral("bob@velmio.test"));
        QVERIFY(!token.isEmpty());
        server.request("GET", QStringLiteral("/api/mobile/auth/me"), token);
        const QString log = server.log();
        QVERIFY(log.contains(QStringLiteral("/api/mobile/auth/me")));
        QVERIFY(!log.contains(token));
        QVERIFY(!log.contains(QStringLiteral("velmio-demo")));
        QVERIFY(!log.contains(verifier));
    }
};

QTEST_GUILESS_MAIN(TestDevServerSignIn)
#include "test_devserver_signin.moc"
