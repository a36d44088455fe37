#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmio::devserver::ed25519 {

// The raw 64-byte Ed25519 signature of `data` with the private key in the PEM file at
// `keyPath` (what `openssl pkeyutl -sign -rawin` writes). None, with `error`, when the file
// is not a readable Ed25519 private key.
std::optional<QByteArray> sign(const QString& keyPath, const QByteArray& data, QString& error);

} // namespace velmio::devserver::ed25519
