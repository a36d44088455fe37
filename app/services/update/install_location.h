#pragma once

#include <QString>

#include <functional>

namespace velmio {

// Where the running program is installed and whether replacing it needs administrator
// rights.
class InstallLocation {
public:
    // The default install place, used when the program runs from a folder without the
    // bundle marker (a build tree, a system package that moved things).
    static QString defaultFolder() { return QStringLiteral("/opt/velmio"); }
    // The marker file, relative to an installed folder; it holds the version text.
    static QString markerPath() { return QStringLiteral("share/velmio/bundle"); }

    // The parent of `programDir` (canonical) when it holds the marker; else the default.
    static QString installedFolder(const QString& programDir);

    using WritableCheck = std::function<bool(const QString& path)>;
    // True when the folder (if it exists) or its parent cannot be written by this user:
    // moving the folder aside needs both.
    static bool needsAdministrator(const QString& installed, const WritableCheck& writable);
    // The check against the file system, for this process's user.
    static bool isWritable(const QString& path);
};

} // namespace velmio
