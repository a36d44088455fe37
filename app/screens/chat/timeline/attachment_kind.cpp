/*
 * Classifies an attachment by its MIME type and its file extension. It then maps each kind to an
 * icon name and glyph, to the theme's tile colours and to a lowercase name. attachmentKind tests
 * its rules in a fixed order, and the first match wins. The other three functions take that kind
 * and switch over it, falling back to the generic file entries for File.
 */
#include "screens/chat/timeline/attachment_kind.h"

#include "theme/app_theme.h"

#include <QStringList>

namespace velmio {

namespace {

// Returns the text after the last dot, lowercased: "Report.PDF" gives "pdf" and "archive.tar.gz"
// gives "gz". A name with no dot gives an empty string, which matches no list.
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

// Compares exactly, so callers must pass an extension that is already lowercased.
bool isOneOf(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (extension == QLatin1String(item))
            return true;
    }
    return false;
}

} // namespace

AttachmentKind attachmentKind(const std::optional<QString>& mimeType, const QString& fileName) {
    // A missing MIME type becomes an empty string, so only the extension rules can match it.
    const QString mime = mimeType.value_or(QString()).toLower();
    const QString ext = extensionOf(fileName);
    // Images are recognised only by MIME type. "photo.png" with no MIME type matches none of the
    // lists and ends as File.
    if (mime.startsWith(QLatin1String("image/")))
        return AttachmentKind::Image;
    // The MIME type outranks the extension: "video/mp4" on a file named "clip.mp3" is Video,
    // because this rule comes first.
    if (mime.startsWith(QLatin1String("video/")) ||
        isOneOf(ext, {"mp4", "mov", "webm", "avi", "mkv"}))
        return AttachmentKind::Video;
    if (mime.startsWith(QLatin1String("audio/")) ||
        isOneOf(ext, {"mp3", "wav", "ogg", "m4a", "flac"}))
        return AttachmentKind::Audio;
    // A PDF is recognised either by its exact MIME type or by the extension alone.
    if (mime == QLatin1String("application/pdf") || ext == QLatin1String("pdf"))
        return AttachmentKind::Pdf;
    if (isOneOf(ext, {"zip", "tar", "gz", "7z", "rar"}))
        return AttachmentKind::Archive;
    if (isOneOf(ext, {"xlsx", "xls", "csv"}))
        return AttachmentKind::Spreadsheet;
    // The prefix test also matches parameters, such as "text/plain; charset=utf-8".
    if (isOneOf(ext, {"md", "txt", "log", "rtf"}) || mime.startsWith(QLatin1String("text/plain")))
        return AttachmentKind::Text;
    // Code is checked after Text, so a "text/plain" MIME type on "main.py" yields Text. An
    // extension that is in no list, with a MIME type that matches no rule, falls through to File.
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

AttachmentTileColors attachmentIconColors(AttachmentKind kind) {
    const AttachmentPalette& tiles = appTheme().attachments;
    switch (kind) {
    case AttachmentKind::Image:
        return tiles.image;
    case AttachmentKind::Video:
        return tiles.video;
    case AttachmentKind::Audio:
        return tiles.audio;
    case AttachmentKind::Pdf:
        return tiles.pdf;
    case AttachmentKind::Archive:
        return tiles.archive;
    case AttachmentKind::Spreadsheet:
        return tiles.spreadsheet;
    case AttachmentKind::Text:
        return tiles.text;
    case AttachmentKind::Code:
        return tiles.code;
    case AttachmentKind::File:
        break;
    }
    return tiles.file;
}

QString attachmentKindName(AttachmentKind kind) {
    // Indexed by the enum's underlying value, so this array must keep the enum's declaration order
    // and its nine entries.
    static const char* const names[] = {"image",       "video", "audio", "pdf", "archive",
                                        "spreadsheet", "text",  "code",  "file"};
    return QLatin1String(names[int(kind)]);
}

} // namespace velmio
