/*
 * Hashes and checks passwords with PBKDF2-SHA256. The stored text has the form
 * "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>". verify reads the iteration count and
 * salt back from that text, so hashes made with another cost still verify. A malformed text, or
 * one with an out-of-range count, never matches.
 */
#include "auth/password_hasher.h"

#include "auth/secrets.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace velmio::devserver {

namespace {

// A 32-byte derived key, the output length of SHA-256.
constexpr int keyLength = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, keyLength);
}

} // namespace

QString PasswordHasher::hash(const QString& password) const {
    // 16 salt bytes from the system generator, new for each hash.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // With 600000 iterations the text starts "pbkdf2-sha256$600000$".
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations_)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations_).toBase64()));
}

bool PasswordHasher::verify(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything other than exactly four '$'-separated parts with this prefix never matches.
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count is bounded to between 1 and 10,000,000, which caps the work one stored text can
    // demand.
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // The derived and expected keys are compared in constant time.
    return secrets::equalConstantTime(derive(password, salt, iterations), expected);
}

} // namespace velmio::devserver
