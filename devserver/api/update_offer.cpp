/*
 * Builds the update offer once at start-up. It checks both version texts, then reads the whole
 * archive into memory under a size cap, and signs those same bytes when a key path is given. Any
 * failure leaves a message in `error` and yields no offer.
 */
#include "api/update_offer.h"

#include "api/ed25519_signer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmio::devserver {

namespace {

// 512 << 20 is 536,870,912 bytes (512 MiB), the largest archive accepted.
constexpr qint64 maxArchiveBytes = qint64(512) << 20;

bool isVersionText(const QString& text) {
    // Accepts "1.4.2" or "1.4.2+37" but not "1.4" or "v1.4.2".
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.\\d+\\.\\d+(\\+\\d+)?$"));
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<UpdateOffer> UpdateOffer::load(const QString& archivePath, const QString& latest,
                                             const QString& minimum, const QString& keyPath,
                                             QString& error) {
    // The minimum is optional, so it is checked only when it is given.
    if (!isVersionText(latest) || (!minimum.isEmpty() && !isVersionText(minimum))) {
        error = QStringLiteral("--update-version and --update-minimum take X.Y.Z or X.Y.Z+N");
        return std::nullopt;
    }
    QFile file(archivePath);
    // The size is checked before readAll, so a larger file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxArchiveBytes) {
        error = QStringLiteral("cannot read the update archive %1").arg(archivePath);
        return std::nullopt;
    }
    UpdateOffer offer;
    offer.fileName = QFileInfo(archivePath).fileName();
    offer.latest = latest;
    // "0.0.0+0" is the lowest text the version pattern accepts.
    offer.minimum = minimum.isEmpty() ? QStringLiteral("0.0.0+0") : minimum;
    offer.archive = file.readAll();
    if (!keyPath.isEmpty()) {
        // On failure, sign has already filled `error`, so the message is passed on unchanged.
        const auto signature = ed25519::sign(keyPath, offer.archive, error);
        if (!signature)
            return std::nullopt;
        offer.signature = *signature;
    }
    return offer;
}

} // namespace velmio::devserver
