// velmio-devserver: the local chat service the client runs against in development and tests.
#include "live/realtime_side.h"
#include "realtime/fault_switch.h"
#include "server/command_line.h"
#include "server/dev_server.h"
#include "server/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket pair: the signal handler writes one byte to the write end, and the event loop watches
// the read end, which turns the signal into an ordinary Qt event.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only write is called in the handler, since it may safely be used from a signal handler; its
    // result is ignored.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the database closes cleanly.
void quitOnSignals(QCoreApplication& application) {
    // If the pair cannot be made, the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        velmio::devserver::logLine(QStringLiteral("[devserver] shutting down"));
        application.quit();
    });
    // The handlers are installed only after the notifier exists, so a caught signal always has a
    // reader.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmio-devserver"));
    velmio::devserver::CommandLine commandLine;
    velmio::devserver::RealtimeOptions::addTo(commandLine.parser());
    commandLine.parser().addOption(
        {QStringLiteral("fault-control"),
         QStringLiteral("Read fault switches from standard input (tests only).")});
    QString error;
    const auto options = commandLine.parse(QCoreApplication::arguments(), error);
    // Realtime options are read only when the main parse succeeded, so `error` holds the first
    // failure.
    const auto realtimeOptions =
        options ? velmio::devserver::RealtimeOptions::from(commandLine.parser(), error)
                : std::nullopt;
    // Help is checked after parsing, so --help prints and exits with 0 even when other values were
    // bad.
    if (commandLine.parser().isSet(QStringLiteral("help")))
        commandLine.parser().showHelp(0);
    if (!options || !realtimeOptions) {
        std::fprintf(stderr, "velmio-devserver: %s\n", qPrintable(error));
        return 2;
    }
    try {
        velmio::devserver::DevServer server(*options);
        const QUrl url = server.start();
        // The REST base address is the first stdout line and the WebSocket address the second;
        // stdout is flushed so a reader on a pipe sees both before the event loop starts.
        std::printf("%s\n", url.toString().toUtf8().constData());
        std::unique_ptr<velmio::devserver::RealtimeSide> realtime;
        if (realtimeOptions->wsPort) {
            realtime = std::make_unique<velmio::devserver::RealtimeSide>(server, *realtimeOptions);
            std::printf("%s\n", realtime->start().toString().toUtf8().constData());
        }
        std::fflush(stdout);
        quitOnSignals(application);
        if (commandLine.parser().isSet(QStringLiteral("fault-control")))
            velmio::devserver::FaultSwitch::instance().listenOnStdin();
        return application.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmio-devserver: %s\n", e.what());
        return 1;
    }
}
