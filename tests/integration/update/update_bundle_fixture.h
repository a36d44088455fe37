#pragma once

#include <QString>

namespace velmio::test {

// Small stand-ins for the relocatable archive and an installed folder: a bin/velmio that is
// a tiny sh script answering --version (or failing), and the bundle marker with its version.
class UpdateBundleFixture {
public:
    // Writes the "velmio/" tree under `workDir` and packs it into `archivePath` (tar.gz).
    static bool makeArchive(const QString& workDir, const QString& archivePath,
                            const QString& version, bool programRuns = true);
    // An installed folder of `version` with a file of the user's inside.
    static bool makeInstalled(const QString& folder, const QString& version);
    // The version in a folder's marker, or "" when there is none.
    static QString versionOf(const QString& folder);
    static bool writeExecutable(const QString& path, const QByteArray& text);
};

} // namespace velmio::test
