#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velmio {

// A server's file name made safe as one path segment: "/", ":" and "\" become "_"; a name
// that would still mean a folder ("", ".", "..") becomes "attachment".
QString safeAttachmentName(const QString& name);

// The cache file of an attachment: "preview-", a stable hash of the address, "-", the safe
// name. The same address always maps to the same file, so a second opening reuses it.
QString attachmentCacheFileName(const QUrl& url, const QString& name);

// A path in `folder` for `name` where no file is yet: the name itself, else "base (2).ext"
// up to "(99)"; none when all are taken (an existing file is never overwritten).
std::optional<QString> uniqueDestination(const QString& folder, const QString& name);

} // namespace velmio
