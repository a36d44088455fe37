/*
 * Builds the browser sign-in for one command from the build's settings, with the API base taken
 * from the context's client and --idp-base applied. An invalid result is a usage error. The
 * AuthService shares the context's API client and token store.
 */
#include "commands/browser_auth.h"

#include "cli_context.h"
#include "services/api/api_client.h"
#include "services/auth/url_handover_server.h"

namespace velmio::cli {

namespace {

const QString identityOptionName = QStringLiteral("idp-base");

} // namespace

QCommandLineOption BrowserAuth::identityOption() {
    return QCommandLineOption(identityOptionName,
                              QStringLiteral("Identity provider base URL (default: the build's)"),
                              QStringLiteral("URL"));
}

AppConfig BrowserAuth::configFor(CliContext& context) {
    AppConfig config = AppConfig::fromBuild();
    config.apiBaseUrl = context.api().baseUrl();
    // StrictMode parsing lets a malformed --idp-base fail validation below instead of being
    // silently repaired.
    if (context.isSet(identityOptionName))
        config.identityBaseUrl = QUrl(context.value(identityOptionName), QUrl::StrictMode);
    if (const QString error = config.validationError(); !error.isEmpty())
        throw UsageError(error.toStdString());
    return config;
}

// The members are set up in declaration order, so m_config is filled before m_redirects and m_auth
// read it.
BrowserAuth::BrowserAuth(CliContext& context)
    : m_config(configFor(context))
    , m_redirects(UrlHandoverServer::defaultName(m_config))
    , m_auth(m_config, &context.api(), &context.tokens(), &m_browser, &m_redirects) {}

} // namespace velmio::cli
