/*
 * Loads libcrypto at run time and looks up six functions by name. Any failure, in the load or in a
 * lookup, is kept as an error text, and a set error is what makes functions() give none.
 */
#include "services/update/crypto_library.h"

namespace velmio {

const CryptoLibrary& CryptoLibrary::system() {
    static const CryptoLibrary library(QStringLiteral("libcrypto.so.3"));
    return library;
}

CryptoLibrary::CryptoLibrary(const QString& fileName)
    : m_library(fileName) {
    if (!m_library.load()) {
        m_error =
            QStringLiteral("%1 could not be loaded (%2)").arg(fileName, m_library.errorString());
        return;
    }
    auto& f = m_functions;
    // Stops at the first missing name, which the error then names.
    const bool all =
        resolve(f.newRawPublicKey, "EVP_PKEY_new_raw_public_key") &&
        resolve(f.freeKey, "EVP_PKEY_free") && resolve(f.newContext, "EVP_MD_CTX_new") &&
        resolve(f.freeContext, "EVP_MD_CTX_free") &&
        resolve(f.verifyInit, "EVP_DigestVerifyInit") && resolve(f.verify, "EVP_DigestVerify");
    // A partial set is not kept: every pointer goes back to null.
    if (!all)
        m_functions = {};
}

template <typename Function> bool CryptoLibrary::resolve(Function& function, const char* name) {
    // QLibrary::resolve gives an untyped pointer or null, and the cast gives it the type of the
    // field it fills.
    function = reinterpret_cast<Function>(m_library.resolve(name));
    if (!function)
        m_error = QStringLiteral("%1 has no %2").arg(m_library.fileName(), QLatin1String(name));
    return function != nullptr;
}

} // namespace velmio
