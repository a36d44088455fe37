#pragma once

#include <QString>

namespace velmio::devserver::pkce {

// RFC 7636: a verifier or challenge is 43 to 128 characters of [A-Za-z0-9-._~].
bool isWellFormed(const QString& value);
// S256: base64url(SHA-256(verifier)) without padding equals the challenge.
bool verifyS256(const QString& verifier, const QString& challenge);

} // namespace velmio::devserver::pkce
