/*
 * Runs the dev server as a child process and talks to it over HTTP for tests. start launches it
 * with port 0, an in-memory database and the temporary data folder. It then reads the base URL
 * from stdout, followed by the WebSocket address when realtime is on. request and requestRaw send
 * single calls against that base URL, and signIn chains submitLoginForm and a code exchange into
 * an API token. Failures leave their reason in error_; stop, which the destructor also runs,
 * terminates the process and kills it if it will not exit.
 */
#include "devserver_fixture.h"

#include "end_with_test.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace velmio::test {

namespace {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The hidden fields of the login form, as a browser would post them back.
QUrlQuery hiddenFields(const QString& html) {
    // Matches only this exact attribute order with double quotes; hidden inputs written any other
    // way are skipped.
    static const QRegularExpression input(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
    QUrlQuery fields;
    for (const auto& match : input.globalMatch(html)) {
        QString value = match.captured(2);
        // &amp; is replaced last, so an escaped entity such as &amp;lt; ends as the text &lt; and
        // not as <.
        value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        fields.addQueryItem(match.captured(1), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return fields;
}

} // namespace

QJsonObject DevServerFixture::Reply::json() const {
    // A body that is not a JSON object yields an empty object, so lookups on it give undefined
    // values instead of failing.
    return QJsonDocument::fromJson(body).object();
}

QByteArray DevServerFixture::Reply::header(const QByteArray& name) const {
    // Names compare case-insensitively; the first matching header wins, and a missing one gives an
    // empty array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

DevServerFixture::DevServerFixture()
    : process_(std::make_unique<QProcess>()) {
    // Set before any start, so the server also dies with a crashed test process.
    endWithTest(*process_);
}

DevServerFixture::~DevServerFixture() {
    stop();
}

QString DevServerFixture::binaryPath() {
    // The environment variable, when set and non-empty, overrides the path fixed at build time.
    const QString fromEnvironment = qEnvironmentVariable("VELMIO_DEVSERVER_BIN");
    return fromEnvironment.isEmpty() ? QStringLiteral(VELMIO_DEVSERVER_BIN) : fromEnvironment;
}

bool DevServerFixture::start(const Options& options) {
    // Port 0 lets the server pick a free port, which is why its address has to be read back from
    // stdout.
    QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--data"), dataDir_.path(),
                             QStringLiteral("--db"),   QStringLiteral(":memory:")};
    if (options.seedDemo)
        arguments << QStringLiteral("--seed") << QStringLiteral("demo");
    if (options.realtime)
        arguments << QStringLiteral("--ws-port") << QStringLiteral("0");
    arguments << options.extraArguments;
    process_->start(binaryPath(), arguments);
    // Gives the executable 10 seconds to launch; this does not wait for the server to listen.
    if (!process_->waitForStarted(10000)) {
        error_ = QStringLiteral("cannot start ") + binaryPath() + QStringLiteral(": ") +
                 process_->errorString();
        return false;
    }
    const auto base = readAddressLine(QStringLiteral("base URL"));
    if (!base)
        return false;
    baseUrl_ = *base;
    if (options.realtime) {
        // With a WebSocket port the server prints the WebSocket base address second.
        const auto webSocket = readAddressLine(QStringLiteral("WebSocket address"));
        if (!webSocket)
            return false;
        webSocketUrl_ = *webSocket;
    }
    return true;
}

// One line of the server's stdout, an address; none (with the reason) when it did not come.
std::optional<QUrl> DevServerFixture::readAddressLine(const QString& what) {
    // Waits up to 20 seconds for a full line but stops early if the server exits, so a crash at
    // startup fails fast instead of after the whole wait.
    const bool gotLine = waitUntil(
        [&] { return process_->canReadLine() || process_->state() == QProcess::NotRunning; },
        std::chrono::seconds(20));
    // If the process ended without a line, canReadLine is false and the address stays empty, which
    // the check below turns into an error.
    const QUrl address = gotLine && process_->canReadLine()
                             ? QUrl(QString::fromUtf8(process_->readLine()).trimmed())
                             : QUrl();
    if (!address.isValid() || address.isEmpty()) {
        // Attaches the server's stderr so the failure shows why it did not start; the process is
        // then stopped.
        error_ = QStringLiteral("no %1 from the server: ").arg(what) + log();
        stop();
        return std::nullopt;
    }
    return address;
}

AppConfig DevServerFixture::clientConfig() const {
    AppConfig config = AppConfig::fromBuild();
    config.apiBaseUrl = baseUrl_;
    config.identityBaseUrl = baseUrl_;
    // Without realtime, the build's realtime settings are left as they were.
    if (!webSocketUrl_.isEmpty()) {
        config.realtimeScheme = webSocketUrl_.scheme();
        config.realtimeHost = webSocketUrl_.host();
        config.realtimePort = webSocketUrl_.port();
    }
    return config;
}

void DevServerFixture::stop() {
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    // Allows ten seconds for a clean exit after terminate, then kills the process and waits five
    // more seconds to reap it.
    if (!process_->waitForFinished(10000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QString DevServerFixture::log() {
    // readAllStandardError drains the buffer, so each read is appended to stderr_ to keep
    // returning everything written so far.
    stderr_ += QString::fromUtf8(process_->readAllStandardError());
    return stderr_;
}

DevServerFixture::Reply DevServerFixture::requestRaw(const QByteArray& method, const QString& path,
                                                     const QString& token, const QByteArray& body,
                                                     const QByteArray& contentType) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl_.toString() + path));
    // Manual redirects keep a 302 and its Location header visible to callers such as signIn.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Client-Platform", "macos");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    Reply result;
    // On timeout the reply is aborted, and the Reply goes back with status 0 and no body.
    if (!waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(15))) {
        reply->abort();
        delete reply;
        return result;
    }
    // status stays 0 when the reply carries no HTTP status, as when the connection failed.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        result.headers.append({pair.first, pair.second});
    delete reply;
    return result;
}

DevServerFixture::Reply DevServerFixture::request(const QByteArray& method, const QString& path,
                                                  const QString& token, const QJsonObject& json) {
    // GET and DELETE carry a body only when json is non-empty; every other method always sends
    // one, so a POST with no fields sends {} with a JSON content type.
    const bool hasBody = method != "GET" && method != "DELETE" ? true : !json.isEmpty();
    return requestRaw(method, path, token,
                      hasBody ? QJsonDocument(json).toJson(QJsonDocument::Compact) : QByteArray(),
                      hasBody ? QByteArray("application/json") : QByteArray());
}

DevServerFixture::Reply DevServerFixture::submitLoginForm(const QUrlQuery& authorize,
                                                          const QString& email,
                                                          const QString& password) {
    const Reply page = request("GET", QStringLiteral("/oauth/authorize?") +
                                          authorize.toString(QUrl::FullyEncoded));
    if (page.status != 200)
        return {};
    // The hidden fields, including the form token, are posted back together with the credentials.
    QUrlQuery form = hiddenFields(QString::fromUtf8(page.body));
    form.addQueryItem(QStringLiteral("email"), QString::fromLatin1(QUrl::toPercentEncoding(email)));
    form.addQueryItem(QStringLiteral("password"),
                      QString::fromLatin1(QUrl::toPercentEncoding(password)));
    return requestRaw("POST", QStringLiteral("/oauth/authorize"), {},
                      form.toString(QUrl::FullyEncoded).toUtf8(),
                      "application/x-www-form-urlencoded");
}

QString DevServerFixture::signIn(const QString& email, const QString& password) {
    // PKCE: 32 random bytes become a 43-character base64url verifier. Its SHA-256 digest, again in
    // base64url, becomes the challenge sent with the authorize request; the verifier itself is
    // sent only at the exchange.
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::global()->generate(random.begin(), random.end());
    const QString verifier = base64Url(random);
    const QString challenge =
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
    QUrlQuery authorize;
    authorize.addQueryItem(QStringLiteral("client_id"), QLatin1String(oauthClientId));
    authorize.addQueryItem(QStringLiteral("redirect_uri"), QLatin1String(redirectUri));
    authorize.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    authorize.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid profile email"));
    authorize.addQueryItem(QStringLiteral("state"), QStringLiteral("fixture-state"));
    authorize.addQueryItem(QStringLiteral("code_challenge"), challenge);
    authorize.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    const Reply login = submitLoginForm(authorize, email, password);
    // A successful login answers 302 with the code in the Location query; anything else stops
    // here, including status 0 from a form that did not load.
    if (login.status != 302) {
        error_ = QStringLiteral("login form answered %1").arg(login.status);
        return {};
    }
    // FullyDecoded yields the code as the server issued it, before it goes into the JSON body.
    const QString code = QUrlQuery(QUrl(QString::fromUtf8(login.header("Location"))))
                             .queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const Reply exchange = request("POST", QStringLiteral("/api/mobile/auth/exchange"), {},
                                   {{QStringLiteral("code"), code},
                                    {QStringLiteral("code_verifier"), verifier},
                                    {QStringLiteral("redirect_uri"), QLatin1String(redirectUri)},
                                    {QStringLiteral("device_id"), QStringLiteral("fixture")},
                                    {QStringLiteral("platform"), QStringLiteral("macos")},
                                    {QStringLiteral("app_version"), QStringLiteral("1.0.0")}});
    if (exchange.status != 200) {
        error_ = QStringLiteral("exchange answered %1: %2")
                     .arg(exchange.status)
                     .arg(QString::fromUtf8(exchange.body));
        return {};
    }
    // A missing token field gives an empty text, and error_ is left unchanged in that case.
    return exchange.json().value(QStringLiteral("token")).toString();
}

qint64 DevServerFixture::roomNamed(const QString& tenant, const QString& token,
                                   const QString& name) {
    const QJsonArray rooms =
        request("GET", QStringLiteral("/api/mobile/%1/rooms").arg(tenant), token)
            .json()
            .value(QStringLiteral("rooms"))
            .toArray();
    // The first room with a matching name wins; a failed request yields an empty list and so
    // returns 0.
    for (const auto& room : rooms) {
        if (room[QStringLiteral("name")].toString() == name)
            return room[QStringLiteral("id")].toInteger();
    }
    return 0;
}

} // namespace velmio::test
