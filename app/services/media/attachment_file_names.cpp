/*
 * Derives file names for attachments from the names a server sends. safeAttachmentName replaces
 * path separators and control characters, drops leading dots and spaces, and cuts an overlong name
 * by UTF-8 bytes while keeping a short extension. attachmentCacheFileName puts a hash of the
 * address before that safe name, and uniqueDestination picks a free path for a copy by numbering
 * the name.
 */
#include "services/media/attachment_file_names.h"

#include "core/log_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace velmio {

namespace {

// An extension is kept whole when a long name is cut; a longer "extension" is just text.
constexpr qsizetype maxExtensionLength = 16;

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// The longest head of `text` within `bytes` UTF-8 bytes, never half a surrogate pair.
QString headWithin(const QString& text, qsizetype bytes) {
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A high surrogate and the low one after it move together, so the cut never splits a pair;
        // a lone high surrogate at the end moves alone.
        const qsizetype step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const qsizetype size = utf8Size(QStringView(text).mid(end, step));
        if (used + size > bytes)
            break;
        used += size;
        end += step;
    }
    return text.left(end);
}

QString withinLength(const QString& name) {
    if (utf8Size(name) <= maxAttachmentNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name such as ".profile" from being all extension; a tail after the last dot
    // longer than 16 characters, dot included, is cut like the rest.
    const QString extension =
        dot > 0 && name.size() - dot <= maxExtensionLength ? name.mid(dot) : QString();
    const QString base = name.left(name.size() - extension.size());
    // Example: a 250-byte name ending ".pdf" keeps its 4-byte extension and a head of at most 196
    // bytes; trimming can leave it shorter.
    return headWithin(base, maxAttachmentNameBytes - utf8Size(extension)).trimmed() + extension;
}

} // namespace

QString safeAttachmentName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('\\') ||
            logtext::isControl(c.unicode()))
            c = QLatin1Char('_');
    }
    qsizetype start = 0;
    // Leading dots go after the replacement, so "..hidden" becomes "hidden" and ".." becomes empty
    // and then "attachment".
    while (start < safe.size() && (safe.at(start) == QLatin1Char('.') || safe.at(start).isSpace()))
        ++start;
    safe = withinLength(safe.mid(start).trimmed());
    return safe.isEmpty() ? QStringLiteral("attachment") : safe;
}

QString attachmentCacheFileName(const QUrl& url, const QString& name) {
    // Only the first 16 hex digits (64 bits of the SHA-256) go into the name, which keeps the
    // prefix short beside the 200-byte name bound.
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
    // Example: if "photo.jpg" is taken, "photo (2).jpg" is tried, then "photo (3).jpg"; a name
    // without a dot gets the number at its end.
    for (int n = 2; n <= 99; ++n) {
        const QString candidate = dir.filePath(base + QStringLiteral(" (%1)").arg(n) + extension);
        if (!taken(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace velmio
