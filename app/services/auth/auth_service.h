#pragma once

#include "config/app_config.h"
#include "services/auth/auth_result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>

namespace velmio {

class ApiClient;
class BrowserOpener;
class RedirectReceiver;
class TokenStorage;

// Signs the user in and out. Sign-in is the authorisation-code flow with PKCE in the
// system browser; the browser's redirect comes back through the URL hand-over, and the
// program's server exchanges the code for its own API token.
//
// A browser cannot report a closed tab, so a waiting sign-in ends as user-cancelled
// (AuthError::Kind::UserCancelled, code "CANCELED") when the user cancels it, when a newer
// sign-in starts or when the time limit passes. The end-of-session page is waited for a bounded
// time, so logout always completes.
class AuthService : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds signIn = std::chrono::minutes(10);
        std::chrono::milliseconds logoutRedirect = std::chrono::seconds(20);
    };

    AuthService(AppConfig config, ApiClient* api, TokenStorage* tokens, BrowserOpener* browser,
                RedirectReceiver* redirects, QObject* parent = nullptr);

    void setLimits(Limits limits) { m_limits = limits; }

    QCoro::Task<AuthResult> login(QString appVersion, QString deviceId);
    // Ends the sign-in under way as user-cancelled, whether it waits for the browser or
    // for the exchange; a session the exchange still brings is not stored.
    void cancelLogin();
    QCoro::Task<AuthResult> fetchMe();
    // Never fails.
    QCoro::Task<> logout();

    QString redirectUri() const;
    QUrl authorizeUrl(const QString& challenge, const QString& state) const;
    QUrl endSessionUrl() const;

private:
    QCoro::Task<> awaitEndOfSession();
    bool isCallback(const QUrl& url, const QString& state) const;

    AppConfig m_config;
    QPointer<ApiClient> m_api;
    QPointer<TokenStorage> m_tokens;
    BrowserOpener* m_browser;
    QPointer<RedirectReceiver> m_redirects;
    Limits m_limits;
    quint64 m_attempt = 0;        // the latest sign-in; older ones are cancelled
    quint64 m_waitingAttempt = 0; // the sign-in waiting for the browser's redirect, if any
};

} // namespace velmio
