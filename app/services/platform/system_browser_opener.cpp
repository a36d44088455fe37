#include "services/platform/system_browser_opener.h"

#include "core/log.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>

namespace velmio {

namespace {

constexpr LogTag log("[AuthService]");

} // namespace

SystemBrowserOpener::SystemBrowserOpener(std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent)
    , m_settle(settle) {}

// Linux: xdg-open picks the desktop's default browser and honours $BROWSER. It works
// without a display connection of our own, which QDesktopServices needs. Its exit code
// is the only word on whether a browser took the address.
QCoro::Task<bool> SystemBrowserOpener::open(QUrl url) {
    const QString scheme = url.scheme();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        co_return false;
    QPointer<QProcess> process = new QProcess(this);
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();

    // Both a failed start and an exit end in NotRunning.
    const QDeadlineTimer deadline(m_settle);
    while (process && process->state() != QProcess::NotRunning && !deadline.hasExpired())
        co_await qCoro(
            process.data(), &QProcess::stateChanged,
            std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
    if (!process)
        co_return false;
    if (process->state() != QProcess::NotRunning) {
        // A browser that runs in xdg-open's place: it goes when the browser closes.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    if (process->error() == QProcess::FailedToStart) {
        log(QStringLiteral("xdg-open could not be started: ") + process->errorString());
        co_return false;
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        log(QStringLiteral("xdg-open failed with exit code %1").arg(process->exitCode()));
        co_return false;
    }
    co_return true;
}

} // namespace velmio
