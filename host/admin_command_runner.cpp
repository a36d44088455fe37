#include "admin_command_runner.h"

#include "core/log.h"
#include "services/platform/admin_installer_statement.h"

#include <QPointer>
#include <QProcess>

namespace velmio::host {

namespace {

constexpr LogTag log("[AppDelegate]");

MethodResult failure(int number, const QString& message) {
    log(QStringLiteral("AppleScript error: %1 %2").arg(number).arg(message));
    return MethodResult::error(QStringLiteral("AS_ERROR_") + QString::number(number), message);
}

// What runs as root: a copy of the script in a folder only root can write, and only when
// the copy still has the digest the updater gave (the path and digest are its arguments,
// never part of this text).
const QString pinnedRun = QStringLiteral(R"sh(set -eu
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -- "$1" "$copy/installer.sh"
if [ "$(sha256sum < "$copy/installer.sh" | cut -d ' ' -f 1)" != "$2" ]; then
  echo "the installer script changed after it was written" >&2
  exit 70
fi
/bin/sh "$copy/installer.sh")sh");

// The last line the installer wrote to its error output says best what went wrong.
QString lastLine(const QByteArray& output) {
    const QStringList lines =
        QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("unknown") : lines.last().trimmed();
}

} // namespace

AdminCommandRunner::AdminCommandRunner(QString pkexec, QObject* parent)
    : QObject(parent)
    , m_pkexec(std::move(pkexec)) {}

void AdminCommandRunner::run(const QVariant& script, MethodReply reply) {
    const QString text = script.typeId() == QMetaType::QString ? script.toString() : QString();
    if (text.isEmpty()) {
        reply(MethodResult::error(QStringLiteral("EMPTY_SCRIPT"), QStringLiteral("script is empty"),
                                  script));
        return;
    }
    const auto request = AdminInstallerStatement::parse(text);
    if (!request) {
        log(QStringLiteral("refusing an administrator statement of an unknown form"));
        reply(MethodResult::error(QStringLiteral("AS_INIT_FAILED"),
                                  QStringLiteral("NSAppleScript init failed")));
        return;
    }
    // Waits without blocking the window: the process reports its end through the loop.
    auto* process = new QProcess(this);
    process->setProgram(m_pkexec);
    process->setArguments({AdminInstallerStatement::shell(), QStringLiteral("-c"), pinnedRun,
                           QStringLiteral("velmio-installer"), request->scriptPath,
                           request->sha256});
    connect(process, &QProcess::errorOccurred, this, [process, reply](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        reply(failure(0, QStringLiteral("pkexec is not available: ") + process->errorString()));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this,
            [process, reply](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status != QProcess::NormalExit) {
                    reply(failure(0, QStringLiteral("the installer did not finish")));
                } else if (exitCode == cancelledExitCode) {
                    reply(failure(userCancelledNumber, QStringLiteral("User canceled.")));
                } else if (exitCode != 0) {
                    reply(failure(exitCode, lastLine(process->readAllStandardError())));
                } else {
                    reply(MethodResult::success(
                        QString::fromUtf8(process->readAllStandardOutput()).trimmed()));
                }
            });
    process->start();
}

} // namespace velmio::host
