#pragma once

#include <QString>

namespace velmio {

// Proof Key for Code Exchange (RFC 7636) with the S256 method, and the `state` that ties
// a redirect to the sign-in attempt that asked for it.
class Pkce {
public:
    // 43 characters of base64url from 32 secure random bytes.
    static QString codeVerifier();
    // BASE64URL(SHA-256(ASCII(verifier))), without padding.
    static QString challengeS256(const QString& verifier);
    // 22 characters of base64url from 16 secure random bytes.
    static QString state();

private:
    static QString randomText(int bytes);
};

} // namespace velmio
