/*
 * Reads and writes one preference key that holds the folder of the last chosen files, and falls
 * back to the home folder when the stored path is empty or is no longer a directory.
 */
#include "widgets/last_file_folder.h"

#include "core/user_preferences.h"

#include <QDir>
#include <QFileInfo>

namespace velmio {

namespace {
const QString folderKey = QStringLiteral("files/lastFolder");
} // namespace

QString LastFileFolder::load() {
    const QString stored = userPreferences()->value(folderKey).toString();
    return !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QDir::homePath();
}

void LastFileFolder::remember(const QStringList& chosenFiles) {
    // An empty list leaves the stored folder as it was.
    if (!chosenFiles.isEmpty())
        userPreferences()->setValue(folderKey, QFileInfo(chosenFiles.first()).absolutePath());
}

} // namespace velmio
