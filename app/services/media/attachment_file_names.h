#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velmio {

// Longest safe name, in UTF-8 bytes: file systems take 255, and the cache's prefix and a
// copy's number must still fit.
inline constexpr qsizetype maxAttachmentNameBytes = 200;

// A server's file name made safe as one path segment that shows what it is: "/", ":", "\",
// control and bidirectional control characters become "_"; white space at the ends and
// leading dots go (no hidden file); a longer name is cut before its extension, which stays.
// A name with nothing left becomes "attachment".
QString safeAttachmentName(const QString& name);

// The cache file of an attachment: "preview-", a stable hash of the address, "-", the safe
// name. The same address always maps to the same file, so a second opening reuses it.
QString attachmentCacheFileName(const QUrl& url, const QString& name);

// A path in `folder` for `name` where no file is yet: the name itself, else "base (2).ext"
// up to "(99)"; none when all are taken (an existing file is never overwritten).
std::optional<QString> uniqueDestination(const QString& folder, const QString& name);

} // namespace velmio
