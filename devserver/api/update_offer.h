#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmio::devserver {

// A newer client version that the server announces in the account answer and serves itself:
// the archive's bytes are read once at start, so the signature always matches what is served.
struct UpdateOffer {
    QString fileName; // served at "/downloads/" + fileName, the signature at + ".sig"
    QString latest;
    QString minimum;
    QByteArray archive;
    QByteArray signature; // raw Ed25519 signature; empty when no key was given

    // Reads the archive and, with a key, signs it. On a failure returns none and fills
    // `error` (the server then refuses to start).
    static std::optional<UpdateOffer> load(const QString& archivePath, const QString& latest,
                                           const QString& minimum, const QString& keyPath,
                                           QString& error);
};

} // namespace velmio::devserver
