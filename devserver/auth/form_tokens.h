#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmio::devserver {

struct AuthorizeRequest;

// The login form's anti-forgery token: the form shown for one authorisation request carries
// a token that only this server can make, bound to that request's parameters and to the time
// it was shown, and a post is taken only with it. A page of another site can post to the
// form but cannot read it, so it cannot post a valid token.
class FormTokens {
public:
    static constexpr int lifetimeSeconds = 30 * 60;

    FormTokens();

    QString issue(const AuthorizeRequest& request, const QDateTime& now) const;
    bool isValid(const QString& token, const AuthorizeRequest& request, const QDateTime& now) const;

private:
    QByteArray signature(qint64 issuedAt, const AuthorizeRequest& request) const;
    QByteArray key_; // new for every run: a restart only asks for the form once more
};

} // namespace velmio::devserver
