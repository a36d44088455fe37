/*
 * Builds the temporary install and the update files the end-to-end tests offer, and handles the
 * processes and text files those tests check. prepare runs this build's install into installed(),
 * checks its marker, has the archive tool pack that install under newerVersion, writes a 500-byte
 * file under the same archive name in another folder, and makes a second key with openssl. A
 * failing step puts its reason in m_error and skips the steps after it. installedVersion and
 * leftovers read the folder state that tests compare before and after an update, while running and
 * stop find and end the relaunched program through /proc.
 */
#include "update_bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "wait.h"

#include <csignal>

namespace velmio::test {

namespace {

// The newer and the short archive both get this name for newerVersion, in different folders, so a
// server offers either one under the same file name, e.g. "velmio-1.1.0+2-linux-x86_64.tar.gz".
QString archiveName(const QString& version) {
    return QStringLiteral("velmio-%1-linux-x86_64.tar.gz").arg(version);
}

} // namespace

QString UpdateBundle::testKey() {
    return qEnvironmentVariable("VELMIO_SOURCE_DIR") +
           QStringLiteral("/devserver/keys/update-test-signing-key.pem");
}

QStringList UpdateBundle::announcing(const QString& archive, const QString& key) {
    return {QStringLiteral("--update-archive"),     archive,
            QStringLiteral("--update-version"),     newerVersion,
            QStringLiteral("--update-signing-key"), key};
}

// A timeout after 120 seconds, a crash or a nonzero exit all count as failure; the merged output
// goes into m_error so the caller can show it.
bool UpdateBundle::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                  QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

// The order matters: the archive tool packs installed(), so the install has to exist first. The
// marker check catches an install that ran but did not lay out the bundle file.
bool UpdateBundle::prepare() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The installed copy: this build's install rules, as a package lays them out.
    if (!run(qEnvironmentVariable("VELMIO_CMAKE"),
             {QStringLiteral("--install"), qEnvironmentVariable("VELMIO_BINARY_DIR"),
              QStringLiteral("--prefix"), installed(), QStringLiteral("--strip")}))
        return false;
    if (installedVersion().isEmpty()) {
        m_error = QStringLiteral("the install has no bundle marker");
        return false;
    }
    // QFile::open does not create folders, so the parent folder is made before anything is written
    // into it.
    QDir().mkpath(path(QStringLiteral("downloads")));
    m_newerArchive = path(QStringLiteral("downloads/") + archiveName(newerVersion));
    if (!run(qEnvironmentVariable("VELMIO_UPDATE_ARCHIVE_TOOL"),
             {installed(), newerVersion, m_newerArchive}))
        return false;
    // An error page where the archive should be: 500 bytes under the archive's name.
    QDir().mkpath(path(QStringLiteral("short")));
    m_shortArchive = path(QStringLiteral("short/") + archiveName(newerVersion));
    QFile file(m_shortArchive);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(500, 'x')) != 500) {
        m_error = QStringLiteral("cannot write the short archive");
        return false;
    }
    file.close();
    // The key step's result is prepare's result; openssl writes a fresh Ed25519 key to otherKey().
    return run(QStringLiteral("openssl"),
               {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                QStringLiteral("-out"), otherKey()});
}

// Returns empty when the marker cannot be opened, which prepare reports as a missing marker.
// trimmed drops a trailing newline so the text compares equal to newerVersion.
QString UpdateBundle::installedVersion() const {
    QFile marker(installed() + QStringLiteral("/share/velmio/bundle"));
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(marker.readAll()).trimmed();
}

// Lists everything in app/, hidden entries included, except the installed folder itself. An empty
// list means no backup or staging folder was left.
QStringList UpdateBundle::leftovers() const {
    QStringList names = QDir(path(QStringLiteral("app")))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("velmio"));
    return names;
}

// canonicalFilePath resolves links in the path to match the resolved target that /proc/<pid>/exe
// points at. Entries that are not numbers fail toLongLong's flag and are skipped. Returns the
// first match found.
std::optional<qint64> UpdateBundle::running(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            return pid;
    }
    return std::nullopt;
}

// Sends SIGTERM and waits up to 10 seconds for /proc/<pid> to vanish, then sends SIGKILL and waits
// 10 more. The result is true once the folder is gone.
bool UpdateBundle::stop(qint64 pid) {
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (waitUntil([&] { return !QFileInfo::exists(proc); }, std::chrono::seconds(10)))
        return true;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    return waitUntil([&] { return !QFileInfo::exists(proc); }, std::chrono::seconds(10));
}

// Gives empty text for a missing file, so a caller's contains check simply keeps failing until the
// file appears.
QString UpdateBundle::readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace velmio::test
