/*
 * Checks PKCE values: isWellFormed limits a value's length and alphabet, and verifyS256 hashes a
 * well-formed verifier with SHA-256, encodes the digest as unpadded base64url and compares it with
 * the challenge through secrets::equalConstantTime, so the time taken does not depend on where
 * they differ.
 */
#include "auth/pkce.h"

#include "auth/secrets.h"

#include <QCryptographicHash>

namespace velmio::devserver::pkce {

bool isWellFormed(const QString& value) {
    if (value.size() < 43 || value.size() > 128)
        return false;
    for (const QChar c : value) {
        const bool allowed = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == QLatin1Char('-') || c == QLatin1Char('.') ||
                             c == QLatin1Char('_') || c == QLatin1Char('~');
        if (!allowed)
            return false;
    }
    return true;
}

bool verifyS256(const QString& verifier, const QString& challenge) {
    // Only the verifier is checked here; a challenge of the wrong length or alphabet can never
    // equal the 43-character digest, so it fails the comparison anyway.
    if (!isWellFormed(verifier))
        return false;
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return secrets::equalConstantTime(digest, challenge.toLatin1());
}

} // namespace velmio::devserver::pkce
