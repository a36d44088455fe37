#pragma once

#include "api/route_table.h"
#include "auth/attempt_limiter.h"
#include "auth/form_tokens.h"

#include <optional>

namespace velmio::devserver {

struct ApiContext;
struct AuthorizeRequest;

// The identity provider on the server's own origin: the login form at "/oauth/authorize",
// authorisation codes bound to client, redirect address and PKCE challenge, and the
// end-of-session page "/auth/mobile-logout".
class IdentityProvider : public RouteGroup {
public:
    explicit IdentityProvider(ApiContext& context);
    void install(RouteTable& table) override;

    static constexpr int codeLifetimeSeconds = 600;

private:
    HttpReply showForm(HttpRequest& request);
    HttpReply submitForm(HttpRequest& request);
    HttpReply endSession(HttpRequest& request);
    // The login form again, with a new form token and the message.
    HttpReply formAgain(const AuthorizeRequest& authorize, const QString& email,
                        const QString& error, int status) const;
    bool isLimited(const QString& account, const QString& address, const QDateTime& now);
    QString issueCode(const AuthorizeRequest& authorize, qint64 userId);
    // Checks the password the same way whether or not the account exists, so the answer
    // time does not tell which e-mail addresses are known.
    std::optional<qint64> checkPassword(const QString& email, const QString& password);

    ApiContext& context_;
    FormTokens formTokens_;
    AttemptLimiter accountLimiter_;
    // Only when set: on a loopback server every client has the same address.
    std::optional<AttemptLimiter> addressLimiter_;
    QString dummyHash_;
};

} // namespace velmio::devserver
