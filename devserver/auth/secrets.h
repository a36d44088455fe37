#pragma once

#include <QByteArray>
#include <QString>

namespace velmio::devserver::secrets {

// `bytes` secure random bytes, base64url without padding.
QString randomToken(int bytes = 32);
// Lowercase hexadecimal SHA-256 of the text's UTF-8 form.
QString sha256Hex(const QString& text);
// Compares without an early exit, so timing does not tell how much matched.
bool equalConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace velmio::devserver::secrets
