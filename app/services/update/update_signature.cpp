/*
 * Checks an update's detached Ed25519 signature through the EVP functions of a crypto library. It
 * returns a reason when the check fails and nothing when it passes. The shorter form uses the
 * system library; the longer one takes the library as an argument. The key and signature lengths
 * are checked before the library is asked for, so they are reported even when the library is
 * missing.
 */
#include "services/update/update_signature.h"

#include "services/update/crypto_library.h"

#include <memory>

namespace velmio {

namespace {

constexpr qsizetype keyLength = 32;
constexpr qsizetype signatureLength = 64;

// Pairs a library object with its free function so that every early return releases it; unique_ptr
// skips the function for a null pointer.
template <typename T> auto owned(T* pointer, void (*free)(T*)) {
    return std::unique_ptr<T, void (*)(T*)>(pointer, free);
}

} // namespace

std::optional<QString> UpdateSignature::verify(const QByteArray& data, const QByteArray& signature,
                                               const QString& publicKeyBase64) {
    return verify(data, signature, publicKeyBase64, CryptoLibrary::system());
}

std::optional<QString> UpdateSignature::verify(const QByteArray& data, const QByteArray& signature,
                                               const QString& publicKeyBase64,
                                               const CryptoLibrary& crypto) {
    // Strict decoding: any character outside base64 fails instead of being skipped. A valid key is
    // 44 characters that decode to 32 bytes.
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != keyLength)
        return QStringLiteral("the update public key of this build is not valid");
    if (signature.size() != signatureLength)
        return QStringLiteral("the signature is not 64 bytes");
    const CryptoLibrary::Functions* evp = crypto.functions();
    if (!evp)
        return QStringLiteral("the signature check is not available: ") + crypto.error();
    const auto key =
        owned(evp->newRawPublicKey(
                  EVP_PKEY_ED25519, nullptr,
                  reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), keyLength),
              evp->freeKey);
    const auto context = owned(evp->newContext(), evp->freeContext);
    // A null key means the library rejected the 32 bytes as an Ed25519 key.
    if (!key || !context)
        return QStringLiteral("the update public key of this build is not valid");
    // No digest is passed because Ed25519 signs the whole message in one step, so the data goes to
    // a single verify call below.
    if (evp->verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("the signature check could not start");
    const int result =
        evp->verify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                    size_t(signature.size()),
                    reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    // Any result other than 1 counts as a mismatch, including a library error.
    if (result != 1)
        return QStringLiteral("the signature does not match");
    return std::nullopt;
}

} // namespace velmio
