#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmio {

class CryptoLibrary;

// The detached Ed25519 signature of an update archive: 64 raw bytes over the archive's
// bytes, checked against the build's public key (base64 of its raw 32 bytes).
class UpdateSignature {
public:
    // None when `signature` is a valid signature of `data` by `publicKeyBase64`; otherwise
    // what failed. A key that is not a valid Ed25519 key fails every check.
    static std::optional<QString> verify(const QByteArray& data, const QByteArray& signature,
                                         const QString& publicKeyBase64);
    // The same with the functions of `crypto`; a library that is missing or incomplete fails
    // the check, saying so.
    static std::optional<QString> verify(const QByteArray& data, const QByteArray& signature,
                                         const QString& publicKeyBase64,
                                         const CryptoLibrary& crypto);
};

} // namespace velmio
