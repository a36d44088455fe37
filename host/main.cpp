// velmio: the host program. It owns the application object and the one window,
// starts the library inside it and answers the library's channels.
#include "main.h"
#include "app_delegate.h"
#include "bench_clicker.h"
#include "first_paint_probe.h"
#include "main_window.h"

#include "channel/channel_messenger.h"
#include "core/fire_and_forget.h"
#include "services/auth/url_handover_client.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

int main(int argc, char* argv[]) {
    // Started by the browser with a redirect: hand it over and exit without a window.
    if (const auto exitCode = velmio::UrlHandoverClient::forwardFromArguments(argc, argv))
        return *exitCode;
    QApplication application(argc, argv);
    const auto config = velmio::AppConfig::fromBuild();
    QApplication::setApplicationName(QStringLiteral("velmio"));
    QApplication::setApplicationDisplayName(QStringLiteral("ヴェルミオ"));
    QApplication::setOrganizationDomain(config.applicationId);
    QApplication::setApplicationVersion(config.version);
    QApplication::setDesktopFileName(config.applicationId);
    QApplication::setQuitOnLastWindowClosed(false);
    // Plain http/ws to a remote host would carry the token in the clear: refuse at once.
    if (const auto refusal = velmio::startupRefusal(config)) {
        velmio::LogTag("[main]")(QStringLiteral("refusing to start: ") + config.validationError());
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), *refusal);
        return 1;
    }

    // Benchmarks ask for "--bench-first-paint=<object name>" to time start-up, and for
    // "--bench-click=<object name>" to play one choice of the user on the way.
    std::unique_ptr<velmio::host::FirstPaintProbe> probe;
    std::unique_ptr<velmio::host::BenchClicker> clicker;
    const QString benchFlag = QStringLiteral("--bench-first-paint=");
    const QString clickFlag = QStringLiteral("--bench-click=");
    // "--narrow" keeps the narrow layout (top bar and tabs) in this wide window.
    bool narrow = false;
    for (const QString& argument : QApplication::arguments()) {
        narrow = narrow || argument == QLatin1String("--narrow");
        if (argument.startsWith(benchFlag))
            probe = std::make_unique<velmio::host::FirstPaintProbe>(argument.mid(benchFlag.size()));
        if (argument.startsWith(clickFlag))
            clicker = std::make_unique<velmio::host::BenchClicker>(argument.mid(clickFlag.size()));
    }

    velmio::ChannelMessenger messenger;
    velmio::host::MainWindow window;
    velmio::host::AppDelegate delegate(config, &messenger, &window);
    QObject::connect(&window, &velmio::host::MainWindow::quitRequested, &application,
                     &QApplication::quit);

    velmio::fireAndForget(velmio::main({config, window.libraryContainer(), &messenger, narrow}),
                          velmio::LogTag("[main]"));
    delegate.registerChannels();
    window.show();
    return QApplication::exec();
}
