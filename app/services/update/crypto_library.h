#pragma once

#include <QLibrary>
#include <QString>

#include <openssl/evp.h>

#include <optional>

namespace velmio {

// The few libcrypto functions that the update signature check calls. The library is opened on
// first use rather than linked, so that the program does not map it at every start for a check
// that runs once per update.
class CryptoLibrary {
public:
    struct Functions {
        decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
        decltype(&::EVP_PKEY_free) freeKey = nullptr;
        decltype(&::EVP_MD_CTX_new) newContext = nullptr;
        decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
        decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
        decltype(&::EVP_DigestVerify) verify = nullptr;
    };

    // libcrypto.so.3, opened for the whole process on the first call from any thread; it
    // stays open.
    static const CryptoLibrary& system();

    // Opens `fileName` (a name the dynamic loader looks up, or a path) and resolves every
    // function; any that is missing leaves the library unusable, with the reason.
    explicit CryptoLibrary(const QString& fileName);

    // The resolved functions, or none when the library or one of them is missing.
    const Functions* functions() const { return m_error ? nullptr : &m_functions; }
    // Why functions() is none: the library and what failed.
    QString error() const { return m_error.value_or(QString()); }

private:
    template <typename Function> bool resolve(Function& function, const char* name);

    QLibrary m_library;
    Functions m_functions;
    std::optional<QString> m_error;
};

} // namespace velmio
