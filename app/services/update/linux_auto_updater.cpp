/*
 * Runs one update from start to end as a coroutine chain. run() refuses inside a sandbox, clears
 * old downloads from the cache folder, downloads the archive with progress, rejects a short file,
 * then fetches the detached signature into memory and checks it on a worker thread. It writes the
 * installer script and runs it either through the host channel or with /bin/sh. Only an answer
 * containing "OK" goes on to relaunchAndEnd, which starts the relauncher and ends the process
 * after a delay. downloadAndInstall hands run() copies, so the coroutine owns its state.
 */
#include "services/update/linux_auto_updater.h"

#include "core/log.h"
#include "services/platform/admin_installer_statement.h"
#include "services/update/relauncher_script.h"
#include "services/update/update_downloader.h"
#include "services/update/update_error.h"
#include "services/update/update_signature.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroThread>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <memory>
#include <optional>

namespace velmio {

namespace {

constexpr LogTag log("[AutoUpdater]");
// Archives under 1024 bytes are refused before any signature work.
constexpr qint64 minimumArchiveBytes = 1024;
constexpr qint64 maximumSignatureBytes = 4096;
constexpr int logTailLines = 10;

struct Paths {
    QString archive, signature, installer, installerLog, relauncher, relauncherLog;

    // Every name hangs off one folder; the signature path is the archive path plus ".sig",
    // matching the address rule in signatureUrl.
    explicit Paths(const QString& dir)
        : archive(dir + QStringLiteral("/velmio-update.tar.gz"))
        , signature(archive + QStringLiteral(".sig"))
        , installer(dir + QStringLiteral("/velmio-installer.sh"))
        , installerLog(dir + QStringLiteral("/velmio-installer.log"))
        , relauncher(dir + QStringLiteral("/velmio-relaunch.sh"))
        , relauncherLog(dir + QStringLiteral("/velmio-relaunch.log")) {}
};

void writeFile(const QString& path, const QByteArray& content, bool executable) {
    QFile file(path);
    // A failed open or a short write throws, so a half-written script is not run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        throw UpdateError::failed(QStringLiteral("cannot write ") + path);
    file.close();
    if (executable && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther))
        throw UpdateError::failed(QStringLiteral("cannot make executable: ") + path);
}

QUrl signatureUrl(QUrl url) {
    // The suffix goes on the encoded path, so a query stays in place: path /files/u.tar.gz with
    // query x=1 becomes /files/u.tar.gz.sig with the same query.
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return url;
}

// "\nログ末尾:\n" and the log's last lines, or nothing when it cannot be read.
QString logTail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return QStringLiteral("\nログ末尾:\n") +
           lines.mid(std::max<qsizetype>(0, lines.size() - logTailLines)).join(QLatin1Char('\n'));
}

UpdateError installerFailed(const QString& message, const Paths& paths) {
    return UpdateError::failed(QStringLiteral("インストーラ失敗: ") + message +
                               logTail(paths.installerLog));
}

QCoro::Task<> verifySignature(UpdateDownloader& downloader, const QUrl& url, const Paths& paths,
                              const QString& publicKey) {
    log(QStringLiteral("verifying signature on ") + paths.archive);
    QByteArray signature;
    try {
        auto download = downloader.toMemory(signatureUrl(url), maximumSignatureBytes);
        signature = co_await std::move(download);
    } catch (const UpdateError& e) {
        // A cancel passes through unchanged, so the caller sees a cancel, not a failed check; any
        // other download error becomes a failure.
        if (e.kind() == UpdateError::Kind::DownloadCancelled)
            throw;
        throw UpdateError::failed(QStringLiteral("DMG 署名検証失敗: the signature download "
                                                 "failed (") +
                                  e.text() + QLatin1Char(')'));
    }
    // The signature is saved next to the archive for the installer's own openssl check of its
    // staged copy.
    writeFile(paths.signature, signature, false);
    // Reading and hashing a large archive takes a moment: off the UI thread.
    std::optional<QString> failure;
    // The lambda captures locals by reference; that holds because the coroutine waits for the
    // thread to finish before they leave scope, and the unique_ptr deletes the QThread only after
    // that.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        QFile archive(paths.archive);
        failure = archive.open(QIODevice::ReadOnly)
                      ? UpdateSignature::verify(archive.readAll(), signature, publicKey)
                      : QStringLiteral("cannot read the archive");
    }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    // Only a set failure stops the update here; its text is the reason the archive did not pass.
    if (failure)
        throw UpdateError::failed(QStringLiteral("DMG 署名検証失敗: ") + *failure);
}

// The host runs it with administrator rights; its answer is the script's output.
QCoro::Task<QString> runAsAdministrator(const MethodChannel& updater, const Paths& paths,
                                        QByteArray script) {
    log(QStringLiteral("running installer with administrator rights via the host"));
    try {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("script"),
                         AdminInstallerStatement::build(paths.installer, script));
        auto call = updater.invokeMethod(QStringLiteral("runAdminAppleScript"), arguments);
        const QVariant answer = co_await std::move(call);
        co_return answer.toString();
    } catch (const ChannelError& e) {
        if (e.kind() != ChannelError::Kind::Failed)
            throw;
        // Any of these three matches on the host's error makes a UserCancelled; every other Failed
        // error becomes an installer failure carrying the log tail.
        if (e.code() == QLatin1String("AS_ERROR_-128") ||
            e.message().contains(QLatin1String("canceled")) ||
            e.message().contains(QStringLiteral("キャンセル")))
            throw UpdateError(UpdateError::Kind::UserCancelled,
                              QStringLiteral("ユーザが キャンセルしました"));
        throw installerFailed(e.message(), paths);
    }
}

QString lastLine(const QByteArray& output) {
    // Empty lines are skipped, so stderr "x\nERROR: tar failed\n" gives "ERROR: tar failed"; no
    // lines at all give "unknown".
    const QStringList lines =
        QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("unknown") : lines.last().trimmed();
}

QCoro::Task<QString> runAsUser(const Paths& paths) {
    log(QStringLiteral("running installer as the current user"));
    QProcess process;
    auto start = qCoro(process).start(QStringLiteral("/bin/sh"), {paths.installer});
    if (!co_await std::move(start))
        throw installerFailed(process.errorString(), paths);
    co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));
    if (process.exitStatus() != QProcess::NormalExit)
        throw installerFailed(QStringLiteral("the installer did not finish"), paths);
    // The script's fail() prints "ERROR: <reason>" to stderr just before exiting, so the last
    // stderr line is the reason.
    if (process.exitCode() != 0)
        throw installerFailed(lastLine(process.readAllStandardError()), paths);
    co_return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QCoro::Task<> relaunchAndEnd(LinuxAutoUpdater::Options options, Paths paths) {
    const RelauncherScript relauncher{paths.relauncherLog, options.installedFolder, options.pid};
    writeFile(paths.relauncher, relauncher.text().toUtf8(), true);
    // startDetached lets the relauncher outlive this process; if it cannot start, the process
    // still ends, since the install is already done.
    if (QProcess::startDetached(QStringLiteral("/bin/sh"), {paths.relauncher}))
        log(QStringLiteral("relauncher spawned, will open after pid %1 dies").arg(options.pid));
    else
        log(QStringLiteral("relauncher spawn failed: could not start /bin/sh (continuing anyway)"));
    co_await QCoro::sleepFor(options.endDelay);
    if (options.endProcess)
        options.endProcess();
}

QCoro::Task<> run(MethodChannel updater, LinuxAutoUpdater::Options options,
                  QPointer<UpdateCancelToken> cancel, QUrl url,
                  LinuxAutoUpdater::Progress onProgress) {
    if (options.isSandboxed && options.isSandboxed())
        throw UpdateError(UpdateError::Kind::SandboxBlocked,
                          QStringLiteral("App Sandbox 配下のため 自動アップデートが 使えません。 "
                                         "一度だけ ブラウザ経由で DMG を 入れ替えてください。"));
    QDir().mkpath(options.cacheDir);
    const Paths paths(options.cacheDir);
    // Old files go first, so nothing left by an earlier attempt can be checked or installed.
    QFile::remove(paths.archive);
    QFile::remove(paths.signature);

    log(QStringLiteral("downloading ") + url.toDisplayString() + QStringLiteral(" -> ") +
        paths.archive);
    UpdateDownloader downloader(cancel);
    // Each task is made before its wait, so no temporary lives across a suspension.
    auto download = downloader.toFile(url, paths.archive, std::move(onProgress));
    co_await std::move(download);
    if (QFileInfo(paths.archive).size() < minimumArchiveBytes)
        throw UpdateError::failed(QStringLiteral("DMG ダウンロード失敗 ( ファイルサイズ不足 )"));
    co_await verifySignature(downloader, url, paths, options.publicKey);

    const InstallerScript installer{paths.installerLog, paths.archive,     options.installedFolder,
                                    paths.signature,    options.publicKey, options.tools};
    const QByteArray script = installer.text().toUtf8();
    writeFile(paths.installer, script, true);
    // The writable check decides the path: an unwritable folder or parent goes to the host with
    // the script text, else /bin/sh runs it here.
    auto install = InstallLocation::needsAdministrator(options.installedFolder, options.writable)
                       ? runAsAdministrator(updater, paths, script)
                       : runAsUser(paths);
    const QString answer = co_await std::move(install);
    log(QStringLiteral("installer result: ") + answer);
    // The script's success line is "OK v<version> user=<owner>"; an answer without "OK" stops
    // before the relaunch, with the answer in the error.
    if (!answer.contains(QLatin1String("OK")))
        throw UpdateError::failed(QStringLiteral("インストール結果 不明: ") + answer);
    auto relaunch = relaunchAndEnd(std::move(options), paths);
    co_await std::move(relaunch);
}

} // namespace

LinuxAutoUpdater::Options LinuxAutoUpdater::defaults(const AppConfig& config) {
    Options options;
    options.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    options.installedFolder =
        InstallLocation::installedFolder(QCoreApplication::applicationDirPath());
    options.publicKey = config.updatePublicKey;
    options.pid = QCoreApplication::applicationPid();
    options.isSandboxed = &LinuxAutoUpdater::runningSandboxed;
    options.writable = &InstallLocation::isWritable;
    // The normal way out, so that stores are flushed as on any quit.
    options.endProcess = [] { QCoreApplication::quit(); };
    return options;
}

bool LinuxAutoUpdater::runningSandboxed() {
    // Either sign is enough: the file at the root or the FLATPAK_ID variable.
    return QFileInfo::exists(QStringLiteral("/.flatpak-info")) ||
           qEnvironmentVariableIsSet("FLATPAK_ID");
}

LinuxAutoUpdater::LinuxAutoUpdater(MethodChannel updater, Options options)
    : m_updater(std::move(updater))
    , m_options(std::move(options)) {}

QCoro::Task<> LinuxAutoUpdater::downloadAndInstall(UpdateCancelToken& cancel, QUrl downloadUrl,
                                                   Progress onProgress) const {
    // The QPointer turns null if the token is destroyed while the update runs; the channel,
    // options and address are copied into run().
    return run(m_updater, m_options, QPointer<UpdateCancelToken>(&cancel), std::move(downloadUrl),
               std::move(onProgress));
}

} // namespace velmio
