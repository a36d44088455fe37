/*
 * Small cryptographic helpers for the auth code: random tokens from the system generator, hex
 * SHA-256 digests, and a byte comparison whose running time depends only on the length.
 */
#include "auth/secrets.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace velmio::devserver::secrets {

QString randomToken(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Each byte pair is XORed and ORed into one accumulator, so any differing byte leaves it
    // non-zero.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace velmio::devserver::secrets
