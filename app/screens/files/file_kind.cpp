#include "screens/files/file_kind.h"

#include <QSet>

namespace velmio {

QString kindFor(const MessageAttachment& attachment) {
    static const QSet<QString> textExtensions{QStringLiteral("md"), QStringLiteral("txt"),
                                              QStringLiteral("log"), QStringLiteral("rtf")};
    static const QSet<QString> codeExtensions{
        QStringLiteral("js"),   QStringLiteral("ts"),   QStringLiteral("tsx"),
        QStringLiteral("jsx"),  QStringLiteral("php"),  QStringLiteral("rb"),
        QStringLiteral("py"),   QStringLiteral("go"),   QStringLiteral("rs"),
        QStringLiteral("java"), QStringLiteral("json"), QStringLiteral("xml"),
        QStringLiteral("yml"),  QStringLiteral("yaml"), QStringLiteral("html"),
        QStringLiteral("css"),  QStringLiteral("vue"),  QStringLiteral("sh")};

    const QString mime = attachment.mimeType.value_or(QString()).toLower();
    const QString& name = attachment.originalName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();

    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("image");
    if (mime == QLatin1String("application/pdf") || extension == QLatin1String("pdf"))
        return QStringLiteral("pdf");
    if (textExtensions.contains(extension) || mime.startsWith(QLatin1String("text/plain")))
        return QStringLiteral("text");
    if (codeExtensions.contains(extension))
        return QStringLiteral("code");
    return QStringLiteral("other");
}

QString formatBytes(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * 1024;
    constexpr qint64 gib = mib * 1024;
    if (bytes < kib)
        return QString::number(bytes) + QStringLiteral(" B");
    const auto scaled = [bytes](qint64 unit, const char* suffix) {
        return QString::number(double(bytes) / double(unit), 'f', 1) + QLatin1String(suffix);
    };
    if (bytes < mib)
        return scaled(kib, " KB");
    if (bytes < gib)
        return scaled(mib, " MB");
    return scaled(gib, " GB");
}

} // namespace velmio
