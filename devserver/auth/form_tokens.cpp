/*
 * Makes and checks login-form tokens of the form "<seconds>.<mac>". The MAC is HMAC-SHA256 under a
 * random per-instance key, taken over the issue time and all seven request fields. isValid
 * recomputes it from the token's own time and the posted fields, so changing any field or the time
 * breaks the match. Tokens older than lifetimeSeconds, or dated in the future, are refused.
 */
#include "auth/form_tokens.h"

#include "auth/authorize_request.h"
#include "auth/secrets.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace velmio::devserver {

// A 32-character random key, so tokens from an earlier run or another instance never verify.
FormTokens::FormTokens()
    : key_(secrets::randomToken(32).toLatin1()) {}

QByteArray FormTokens::signature(qint64 issuedAt, const AuthorizeRequest& request) const {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key_);
    mac.addData(QByteArray::number(issuedAt));
    for (const QString* field :
         {&request.clientId, &request.redirectUri, &request.responseType, &request.scope,
          &request.state, &request.codeChallenge, &request.codeChallengeMethod}) {
        // A newline precedes each field, so the fields keep their order and boundaries within the
        // MAC input.
        mac.addData(QByteArray("\n"));
        mac.addData(field->toUtf8());
    }
    // URL-safe Base64 without padding keeps the token free of '+', '/' and '='.
    return mac.result().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString FormTokens::issue(const AuthorizeRequest& request, const QDateTime& now) const {
    const qint64 issuedAt = now.toSecsSinceEpoch();
    // An issue time of 1000 gives "1000." followed by the signature.
    return QString::number(issuedAt) + QLatin1Char('.') +
           QString::fromLatin1(signature(issuedAt, request));
}

bool FormTokens::isValid(const QString& token, const AuthorizeRequest& request,
                         const QDateTime& now) const {
    const qsizetype dot = token.indexOf(QLatin1Char('.'));
    // dot <= 0 refuses a token without a dot or with nothing before it. The length cap bounds the
    // parse.
    if (dot <= 0 || token.size() > 200)
        return false;
    bool ok = false;
    const qint64 issuedAt = token.left(dot).toLongLong(&ok);
    // A negative age means a time in the future. With a 1800-second lifetime, a token 1801 seconds
    // old is refused.
    const qint64 age = now.toSecsSinceEpoch() - issuedAt;
    if (!ok || age < 0 || age > lifetimeSeconds)
        return false;
    // The signature is compared in constant time, so timing does not reveal how many leading bytes
    // matched.
    return secrets::equalConstantTime(token.mid(dot + 1).toLatin1(), signature(issuedAt, request));
}

} // namespace velmio::devserver
