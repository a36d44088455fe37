/*
 * Hands a redirect URL from a short-lived second process to the running program:
 * forwardFromArguments picks the URL out of argv with redirectArgument, makes an application
 * object and blocks on send, which writes the URL as one line over a local socket and waits for
 * the answer line.
 */
#include "services/auth/url_handover_client.h"

#include "core/log.h"
#include "services/auth/url_handover_server.h"

#include <QCoreApplication>
#include <QCoroLocalSocket>
#include <QLocalSocket>

namespace velmio {

namespace {

constexpr LogTag log("[UrlHandover]");

} // namespace

QCoro::Task<bool> UrlHandoverClient::send(QString name, QUrl url, std::chrono::milliseconds bound) {
    QLocalSocket socket;
    auto io = qCoro(socket);
    if (!co_await io.connectToServer(name, QIODevice::ReadWrite, bound))
        co_return false;
    co_await io.write(url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    QByteArray answer;
    // Reads until a newline arrives; an empty chunk ends the loop, and what arrived so far is
    // judged.
    while (!answer.contains('\n')) {
        const QByteArray chunk = co_await io.readAll(bound);
        if (chunk.isEmpty())
            break;
        answer += chunk;
    }
    co_return answer.startsWith("ok");
}

std::optional<QUrl> UrlHandoverClient::redirectArgument(const QStringList& arguments,
                                                        const AppConfig& config) {
    // Only the program name plus exactly one argument counts as a hand-over.
    if (arguments.size() != 2)
        return std::nullopt;
    const QUrl url(arguments.at(1), QUrl::StrictMode);
    const QString scheme = url.scheme();
    const QString app = config.applicationId.toLower();
    // Example: with applicationId "Velmio", the schemes velmio and velmio.logout pass; any other
    // scheme, or an invalid URL, gives nothing.
    if (!url.isValid() || (scheme != app && scheme != app + QStringLiteral(".logout")))
        return std::nullopt;
    return url;
}

std::optional<int> UrlHandoverClient::forwardFromArguments(int argc, char** argv) {
    const auto config = AppConfig::fromBuild();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto url = redirectArgument(arguments, config);
    if (!url)
        return std::nullopt;
    QCoreApplication application(argc, argv);
    const bool delivered = QCoro::waitFor(send(UrlHandoverServer::defaultName(config), *url));
    // The URL carries a one-time code: name only its scheme.
    log((delivered ? QStringLiteral("handed over ") : QStringLiteral("nobody waits for ")) +
        url->scheme() + QStringLiteral(" redirect"));
    return delivered ? 0 : 1;
}

} // namespace velmio
