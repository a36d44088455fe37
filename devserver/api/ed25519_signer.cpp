/*
 * Signs bytes through OpenSSL with an Ed25519 private key read from a PEM file. readKey loads the
 * file into a memory BIO and parses it. sign checks the key type, signs in one call and returns
 * the raw signature. The OpenSSL objects are held in unique_ptrs with their free functions, so
 * each return path releases them.
 */
#include "api/ed25519_signer.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace velmio::devserver::ed25519 {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

KeyPtr readKey(const QString& keyPath) {
    QFile file(keyPath);
    // Files larger than 16384 bytes are refused before they are read, as is any file that cannot
    // be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16384)
        return {nullptr, &EVP_PKEY_free};
    const QByteArray pem = file.readAll();
    BioPtr bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free);
    if (!bio)
        return {nullptr, &EVP_PKEY_free};
    // A null key here means the PEM could not be read as a private key, and sign reports that
    // case.
    return {PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free};
}

} // namespace

std::optional<QByteArray> sign(const QString& keyPath, const QByteArray& data, QString& error) {
    const KeyPtr key = readKey(keyPath);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        error = QStringLiteral("%1 is not a readable Ed25519 private key").arg(keyPath);
        return std::nullopt;
    }
    const ContextPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The buffer fits Ed25519's fixed 64-byte signature, and a different output length is treated
    // as a failure.
    QByteArray signature(64, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // Ed25519 signs the message itself (no separate digest), in one call.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<size_t>(data.size())) != 1 ||
        length != 64) {
        error = QStringLiteral("signing the update archive failed");
        return std::nullopt;
    }
    return signature;
}

} // namespace velmio::devserver::ed25519
