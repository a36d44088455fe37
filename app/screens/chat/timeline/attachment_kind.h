#pragma once

#include "models/message_attachment.h"
#include "theme/attachment_palette.h"

#include <QColor>
#include <QString>

#include <optional>

namespace velmio {

enum class AttachmentKind { Image, Video, Audio, Pdf, Archive, Spreadsheet, Text, Code, File };

// The kind from the MIME type (first) and the file name's extension; the first rule that
// matches wins.
AttachmentKind attachmentKind(const std::optional<QString>& mimeType, const QString& fileName);
AttachmentKind attachmentKind(const MessageAttachment& attachment);

// The kind's icon: its name, for tooltips and screen readers, and the glyph drawn in its tile.
struct AttachmentIcon {
    QString name;
    QString glyph;
};
AttachmentIcon attachmentIcon(AttachmentKind kind);

// The tile's square background and the icon's colour, from the theme.
AttachmentTileColors attachmentIconColors(AttachmentKind kind);

// The kind's name as the attachment viewer takes it ("image", "pdf", …).
QString attachmentKindName(AttachmentKind kind);

} // namespace velmio
