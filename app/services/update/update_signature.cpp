#include "services/update/update_signature.h"

#include <openssl/evp.h>

#include <memory>

namespace velmio {

namespace {

constexpr qsizetype keyLength = 32;
constexpr qsizetype signatureLength = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<QString> UpdateSignature::verify(const QByteArray& data, const QByteArray& signature,
                                               const QString& publicKeyBase64) {
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != keyLength)
        return QStringLiteral("the update public key of this build is not valid");
    if (signature.size() != signatureLength)
        return QStringLiteral("the signature is not 64 bytes");
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), keyLength));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context)
        return QStringLiteral("the update public key of this build is not valid");
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("the signature check could not start");
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
        size_t(data.size()));
    if (result != 1)
        return QStringLiteral("the signature does not match");
    return std::nullopt;
}

} // namespace velmio
