/*
 * Copies a file into a folder without ever overwriting: the folder must exist, the name is made
 * safe and given a free destination, and the result holds either the path written or an error
 * text.
 */
#include "services/media/save_to_folder.h"

#include "services/media/attachment_file_names.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace velmio {

SavedCopy saveCopyToFolder(const QString& source, const QString& folder, const QString& name) {
    // An empty folder, as downloadsFolder returns when the platform names none, fails here before
    // any name work.
    if (folder.isEmpty() || !QDir(folder).exists())
        return {std::nullopt, QStringLiteral("Downloads フォルダを 取得できませんでした")};
    const auto destination = uniqueDestination(folder, safeAttachmentName(name));
    if (!destination)
        return {std::nullopt, QStringLiteral("同じ名前の ファイル が 多すぎます")};
    QFile file(source);
    // QFile::copy refuses an existing destination, so a file that appeared meanwhile stays.
    if (!file.copy(*destination))
        return {std::nullopt, file.errorString()};
    return {*destination, {}};
}

QString downloadsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace velmio
