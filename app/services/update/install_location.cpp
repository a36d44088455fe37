/*
 * Finds the install folder from where the program runs, and asks a caller-supplied writable check
 * whether replacing it needs administrator rights.
 */
#include "services/update/install_location.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace velmio {

QString InstallLocation::installedFolder(const QString& programDir) {
    // canonicalFilePath is empty when the path does not exist; from /opt/velmio/bin the parent is
    // /opt/velmio.
    const QString parent = QFileInfo(programDir + QStringLiteral("/..")).canonicalFilePath();
    if (!parent.isEmpty() && QFileInfo(parent + QLatin1Char('/') + markerPath()).isFile())
        return parent;
    return defaultFolder();
}

bool InstallLocation::needsAdministrator(const QString& installed, const WritableCheck& writable) {
    const QString parent = QFileInfo(installed).absolutePath();
    if (!writable(parent))
        return true;
    return QFileInfo::exists(installed) && !writable(installed);
}

bool InstallLocation::isWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace velmio
