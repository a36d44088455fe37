/*
 * Builds on-disk fixtures for update tests. makeTree lays out a bin/velmio sh script, a
 * share/velmio/bundle marker holding the version and a lib/padding.bin of random bytes.
 * makeArchive packs such a tree into a tar.gz under a top-level velmio/ folder. makeInstalled lays
 * one out directly and adds an extra file. versionOf reads the marker back, so a test can tell
 * which tree ended up in a folder.
 */
#include "update_bundle_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace velmio::test {

namespace {

bool writeFile(const QString& path, const QByteArray& text) {
    // Creates missing parent folders first, so callers can name nested paths directly; returns
    // false when the file cannot be opened or the write comes up short.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool makeTree(const QString& root, const QString& version, bool programRuns) {
    const QByteArray program = programRuns ? "#!/bin/sh\necho \"Velmio " + version.toUtf8() + "\"\n"
                                           : QByteArray("#!/bin/sh\necho broken >&2\nexit 1\n");
    // Random bytes keep the packed archive above the minimum size.
    QByteArray padding(8192, '\0');
    // Fills the 8192 bytes as 2048 32-bit words; random data barely compresses, so gzip cannot
    // shrink it away.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(padding.data()),
                                          padding.size() / 4);
    return UpdateBundleFixture::writeExecutable(root + QStringLiteral("/bin/velmio"), program) &&
           writeFile(root + QStringLiteral("/share/velmio/bundle"), version.toUtf8() + '\n') &&
           writeFile(root + QStringLiteral("/lib/padding.bin"), padding);
}

} // namespace

bool UpdateBundleFixture::makeArchive(const QString& workDir, const QString& archivePath,
                                      const QString& version, bool programRuns) {
    const QString source = workDir + QStringLiteral("/archive-source");
    // Clears the tree left by any earlier call, so stale files are not packed along with the new
    // ones.
    QDir(source).removeRecursively();
    if (!makeTree(source + QStringLiteral("/velmio"), version, programRuns))
        return false;
    QProcess tar;
    // With -C, the archive's entries start with velmio/ rather than with the work directory's
    // path.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archivePath, QStringLiteral("-C"),
                                      source, QStringLiteral("velmio")});
    return tar.waitForFinished() && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

bool UpdateBundleFixture::makeInstalled(const QString& folder, const QString& version) {
    // old-only.txt is in no archive, so a test can see whether an update kept or dropped files
    // that only the old folder had.
    return makeTree(folder, version, true) &&
           writeFile(folder + QStringLiteral("/old-only.txt"), "from the old version\n");
}

QString UpdateBundleFixture::versionOf(const QString& folder) {
    QFile file(folder + QStringLiteral("/share/velmio/bundle"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool UpdateBundleFixture::writeExecutable(const QString& path, const QByteArray& text) {
    if (!writeFile(path, text))
        return false;
    // Owner read, write and execute only (0700), which is enough for the test process to run the
    // script.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace velmio::test
