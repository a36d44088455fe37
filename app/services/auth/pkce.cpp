/*
 * Makes the random strings and hash of a PKCE sign-in: codeVerifier and state encode secure random
 * bytes from randomText as unpadded base64url, and challengeS256 encodes the verifier's SHA-256
 * digest the same way.
 */
#include "services/auth/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace velmio {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString Pkce::randomText(int bytes) {
    // fillRange writes whole 32-bit words, so bytes / 4 words cover the buffer: 32 bytes take 8
    // words and 16 bytes take 4.
    QByteArray buffer(bytes, Qt::Uninitialized);
    // system() is the operating system's secure source, never a seeded generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(buffer.data()),
                                          static_cast<qsizetype>(bytes / sizeof(quint32)));
    return QString::fromLatin1(buffer.toBase64(base64Url));
}

QString Pkce::codeVerifier() {
    return randomText(32);
}

QString Pkce::challengeS256(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(base64Url));
}

QString Pkce::state() {
    return randomText(16);
}

} // namespace velmio
