#pragma once

#include "config/app_config.h"
#include "services/auth/auth_service.h"
#include "services/auth/redirect_receiver.h"
#include "services/platform/system_browser_opener.h"

#include <QCommandLineOption>

namespace velmio::cli {

class CliContext;

// Sign-in and sign-out in the system browser for the command-line tool: the same flow as
// the program, waiting for the browser's redirect on the same hand-over socket.
class BrowserAuth {
public:
    explicit BrowserAuth(CliContext& context);

    AuthService& service() { return m_auth; }

    // --idp-base: the identity provider when it is not the build's.
    static QCommandLineOption identityOption();

private:
    static AppConfig configFor(CliContext& context);

    AppConfig m_config;
    SystemBrowserOpener m_browser;
    RedirectReceiver m_redirects;
    AuthService m_auth;
};

} // namespace velmio::cli
