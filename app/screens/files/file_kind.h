#pragma once

#include "models/message_attachment.h"

#include <QString>

namespace velmio {

// How the attachment viewer previews a file: "image", "pdf", "text", "code" or "other".
// Only the last extension counts ("a.tar.gz" is "gz").
QString kindFor(const MessageAttachment& attachment);

// A size for people: "1023 B", "1.5 KB", "1024.0 KB", "1.0 GB" (one decimal, rounded).
QString formatBytes(qint64 bytes);

} // namespace velmio
