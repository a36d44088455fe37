#pragma once

#include <QString>

namespace velmio::devserver {

// Salted PBKDF2-HMAC-SHA256. Stored form: "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// (salt and hash in base64), so the work factor can rise without breaking old hashes.
class PasswordHasher {
public:
    explicit PasswordHasher(int iterations = 20000)
        : iterations_(iterations) {}

    QString hash(const QString& password) const;
    static bool verify(const QString& password, const QString& stored);

private:
    int iterations_;
};

} // namespace velmio::devserver
