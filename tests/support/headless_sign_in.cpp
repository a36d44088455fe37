/*
 * Stands in for the system browser during sign-in tests. install registers a HeadlessSignIn as the
 * container's browser opener and a RedirectReceiver on a handover socket in the given folder. When
 * the app opens a URL, open records it, and play loads the page over HTTP. play then either
 * submits the login form or follows the logout page, and hands the resulting redirect to the
 * receiver through UrlHandoverClient. Errors from any step end up in m_lastError and successful
 * handovers in m_delivered; finished is emitted at the end of each run.
 */
#include "headless_sign_in.h"

#include "providers/service_providers.h"
#include "services/auth/redirect_receiver.h"
#include "services/auth/url_handover_client.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

#include <stdexcept>

namespace velmio::test {

namespace {

// &amp; is decoded last, so &amp;lt; becomes the text &lt; rather than <.
QString unescapeHtml(QString text) {
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The hidden fields of the login form, as a browser would submit them.
QUrlQuery hiddenFields(const QString& html) {
    static const QRegularExpression input(
        QStringLiteral("<input type=\"hidden\" name=\"([^\"]+)\" value=\"([^\"]*)\">"));
    QUrlQuery fields;
    for (const auto& match : input.globalMatch(html))
        fields.addQueryItem(match.captured(1), unescapeHtml(match.captured(2)));
    return fields;
}

QNetworkRequest noRedirects(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QUrl locationOf(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    // Anything but a 302 with a Location header throws, with the status and up to 200 bytes of the
    // body in the message.
    if (status != 302 || location.isEmpty())
        throw std::runtime_error(QStringLiteral("expected a redirect, got HTTP %1: %2")
                                     .arg(status)
                                     .arg(QString::fromUtf8(reply->readAll().left(200)))
                                     .toStdString());
    return QUrl::fromEncoded(location);
}

} // namespace

HeadlessSignIn::HeadlessSignIn(QString handoverName, QString email, QString password)
    : m_handoverName(std::move(handoverName))
    , m_email(std::move(email))
    , m_password(std::move(password)) {}

HeadlessSignIn* HeadlessSignIn::install(ProviderContainer& container, const QString& email,
                                        const QString& socketFolder) {
    // The receiver and the browser share this socket path, so the redirect reaches the receiver
    // the app reads from.
    const QString name = QDir(socketFolder).filePath(QStringLiteral("handover"));
    auto* browser = new HeadlessSignIn(name, email);
    container.overrideWith(browserOpenerProvider,
                           [browser](ProviderContainer&) -> std::unique_ptr<BrowserOpener> {
                               // The container takes ownership here; the raw pointer returned
                               // below stays usable for as long as the container keeps the opener.
                               return std::unique_ptr<BrowserOpener>(browser);
                           });
    container.overrideWith(redirectReceiverProvider, [name](ProviderContainer&) {
        return std::make_unique<RedirectReceiver>(name);
    });
    // Made now, so the container owns the browser even if sign-in never runs.
    container.read(browserOpenerProvider);
    return browser;
}

void HeadlessSignIn::setAccount(QString email, QString password) {
    m_email = std::move(email);
    m_password = std::move(password);
}

QCoro::Task<bool> HeadlessSignIn::open(QUrl url) {
    m_opened.append(url);
    // play is started without being awaited, so open returns true at once while the page work runs
    // on; when unresponsive, the URL is only recorded.
    if (!m_unresponsive)
        play(url);
    co_return true;
}

QCoro::Task<> HeadlessSignIn::play(QUrl url) {
    // The object can be destroyed while play is suspended, so after each await it touches members
    // only while self is still set.
    QPointer<HeadlessSignIn> self(this);
    try {
        QUrl redirect;
        // Only authorize URLs get the login form; any other URL is treated as a logout page whose
        // redirect is followed.
        if (url.path().endsWith(QStringLiteral("/oauth/authorize")))
            redirect = co_await submitLoginForm(url);
        else
            redirect = co_await followLogoutPage(url);
        if (!self)
            co_return;
        m_redirects.append(redirect);
        if (co_await UrlHandoverClient::send(m_handoverName, redirect)) {
            if (self)
                ++m_delivered;
        } else if (self) {
            m_lastError = QStringLiteral("nobody took the redirect");
        }
    } catch (const std::exception& e) {
        if (self)
            m_lastError = QString::fromUtf8(e.what());
    }
    if (self)
        Q_EMIT finished();
}

QCoro::Task<QUrl> HeadlessSignIn::submitLoginForm(QUrl authorize) {
    // The unique_ptr owns the reply and deletes it when the coroutine finishes or throws.
    std::unique_ptr<QNetworkReply> page(co_await m_network.get(noRedirects(authorize)));
    if (page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        throw std::runtime_error("the login form did not load: " +
                                 page->errorString().toStdString());
    QUrlQuery form = hiddenFields(QString::fromUtf8(page->readAll()));
    // The credentials are added unencoded; toString(FullyEncoded) below encodes them together with
    // the hidden fields.
    form.addQueryItem(QStringLiteral("email"), m_email);
    form.addQueryItem(QStringLiteral("password"), m_password);

    QNetworkRequest post =
        noRedirects(authorize.resolved(QUrl(QStringLiteral("/oauth/authorize"))));
    post.setHeader(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> answer(
        co_await m_network.post(post, form.toString(QUrl::FullyEncoded).toUtf8()));
    co_return locationOf(answer.get());
}

QCoro::Task<QUrl> HeadlessSignIn::followLogoutPage(QUrl page) {
    std::unique_ptr<QNetworkReply> answer(co_await m_network.get(noRedirects(page)));
    co_return locationOf(answer.get());
}

} // namespace velmio::test
