#include "screens/chat/timeline/attachment_kind.h"

#include <QStringList>

namespace velmio {

namespace {

QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool isOneOf(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (extension == QLatin1String(item))
            return true;
    }
    return false;
}

} // namespace

AttachmentKind attachmentKind(const std::optional<QString>& mimeType, const QString& fileName) {
    const QString mime = mimeType.value_or(QString()).toLower();
    const QString ext = extensionOf(fileName);
    if (mime.startsWith(QLatin1String("image/")))
        return AttachmentKind::Image;
    if (mime.startsWith(QLatin1String("video/")) ||
        isOneOf(ext, {"mp4", "mov", "webm", "avi", "mkv"}))
        return AttachmentKind::Video;
    if (mime.startsWith(QLatin1String("audio/")) ||
        isOneOf(ext, {"mp3", "wav", "ogg", "m4a", "flac"}))
        return AttachmentKind::Audio;
    if (mime == QLatin1String("application/pdf") || ext == QLatin1String("pdf"))
        return AttachmentKind::Pdf;
    if (isOneOf(ext, {"zip", "tar", "gz", "7z", "rar"}))
        return AttachmentKind::Archive;
    if (isOneOf(ext, {"xlsx", "xls", "csv"}))
        return AttachmentKind::Spreadsheet;
    if (isOneOf(ext, {"md", "txt", "log", "rtf"}) || mime.startsWith(QLatin1String("text/plain")))
        return AttachmentKind::Text;
    if (isOneOf(ext, {"js", "ts", "tsx", "jsx", "php", "rb", "py", "go", "rs", "java", "json",
                      "xml", "yml", "yaml", "html", "css", "vue", "sh"}))
        return AttachmentKind::Code;
    return AttachmentKind::File;
}

AttachmentKind attachmentKind(const MessageAttachment& attachment) {
    return attachmentKind(attachment.mimeType, attachment.originalName);
}

AttachmentIcon attachmentIcon(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::Image:
        return {QStringLiteral("image"), QStringLiteral("IMG")};
    case AttachmentKind::Video:
        return {QStringLiteral("movie"), QStringLiteral("▶")};
    case AttachmentKind::Audio:
        return {QStringLiteral("audio track"), QStringLiteral("♪")};
    case AttachmentKind::Pdf:
        return {QStringLiteral("PDF document"), QStringLiteral("PDF")};
    case AttachmentKind::Archive:
        return {QStringLiteral("zipped folder"), QStringLiteral("ZIP")};
    case AttachmentKind::Spreadsheet:
        return {QStringLiteral("table chart"), QStringLiteral("▦")};
    case AttachmentKind::Text:
        return {QStringLiteral("description"), QStringLiteral("≡")};
    case AttachmentKind::Code:
        return {QStringLiteral("code"), QStringLiteral("</>")};
    case AttachmentKind::File:
        break;
    }
    return {QStringLiteral("file"), QStringLiteral("□")};
}

AttachmentIconColors attachmentIconColors(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::Image:
        return {QColor(0xFFECFDF5), QColor(0xFF059669)};
    case AttachmentKind::Video:
        return {QColor(0xFFF5F3FF), QColor(0xFF7C3AED)};
    case AttachmentKind::Audio:
        return {QColor(0xFFFDF4FF), QColor(0xFFC026D3)};
    case AttachmentKind::Pdf:
        return {QColor(0xFFFEF2F2), QColor(0xFFDC2626)};
    case AttachmentKind::Archive:
        return {QColor(0xFFFEFCE8), QColor(0xFFCA8A04)};
    case AttachmentKind::Spreadsheet:
        return {QColor(0xFFF0FDF4), QColor(0xFF16A34A)};
    case AttachmentKind::Text:
        return {QColor(0xFFF1F5F9), QColor(0xFF475569)};
    case AttachmentKind::Code:
        return {QColor(0xFFEFF6FF), QColor(0xFF2563EB)};
    case AttachmentKind::File:
        break;
    }
    return {QColor(0xFFE3E8EA), QColor(0xFF5C6E72)};
}

QString attachmentKindName(AttachmentKind kind) {
    static const char* const names[] = {"image",       "video", "audio", "pdf", "archive",
                                        "spreadsheet", "text",  "code",  "file"};
    return QLatin1String(names[int(kind)]);
}

} // namespace velmio
