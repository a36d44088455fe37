#include "services/media/attachment_file_names.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace velmio {

QString safeAttachmentName(const QString& name) {
    QString safe = name;
    for (const QChar c : {QLatin1Char('/'), QLatin1Char(':'), QLatin1Char('\\')})
        safe.replace(c, QLatin1Char('_'));
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("attachment");
    return safe;
}

QString attachmentCacheFileName(const QUrl& url, const QString& name) {
    const QByteArray digest = QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16);
    return QStringLiteral("preview-") + QString::fromLatin1(digest) + QLatin1Char('-') +
           safeAttachmentName(name);
}

std::optional<QString> uniqueDestination(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const auto taken = [](const QString& path) {
        // A dangling link counts as taken too: copying onto it would write through it.
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    };
    const QString first = dir.filePath(name);
    if (!taken(first))
        return first;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; n <= 99; ++n) {
        const QString candidate = dir.filePath(base + QStringLiteral(" (%1)").arg(n) + extension);
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace velmio
