// velmio: the host program. It owns the application object and the one window,
// starts the library inside it and answers the library's channels.
#include "main.h"
#include "app_delegate.h"
#include "application_identity.h"
#include "bench_clicker.h"
#include "first_paint_probe.h"
#include "instance_activation.h"
#include "main_window.h"

#include "channel/channel_messenger.h"
#include "core/fire_and_forget.h"
#include "core/qt_translations.h"
#include "services/auth/token_storage.h"
#include "services/auth/url_handover_client.h"
#include "services/platform/autostart_entry.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char* argv[]) {
    // "--version" answers without a window or a display: the updater's installer runs it
    // to check that a new program starts at all.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const auto config = velmio::AppConfig::fromBuild();
        std::printf("Velmio %s+%s\n", config.version.toUtf8().constData(),
                    config.buildNumber.toUtf8().constData());
        return 0;
    }
    // Started by the browser with a redirect: hand it over and exit without a window.
    if (const auto exitCode = velmio::UrlHandoverClient::forwardFromArguments(argc, argv))
        return *exitCode;
    QApplication application(argc, argv);
    auto config = velmio::AppConfig::fromBuild();
    velmio::host::applyApplicationIdentity(config);
    QApplication::setQuitOnLastWindowClosed(false);
    velmio::installQtTranslations(application);
    config.localStoreFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                              QStringLiteral("/stores");
    config.pictureCacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                QStringLiteral("/pictures");
    // Plain http/ws to a remote host would carry the token in the clear: refuse at once.
    if (const auto refusal = velmio::startupRefusal(config)) {
        velmio::LogTag("[main]")(QStringLiteral("refusing to start: ") + config.validationError());
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), *refusal);
        return 1;
    }

    // Benchmarks ask for "--bench-first-paint=<object name>" to time start-up, and for
    // "--bench-click=<object name>" (repeatable) to play the user's choices on the way.
    // "--open=<location>" (e.g. "/rooms/1") opens a place once the user reaches the home shell.
    std::unique_ptr<velmio::host::FirstPaintProbe> probe;
    std::vector<std::unique_ptr<velmio::host::BenchClicker>> clickers;
    QString startLocation;
    const QString benchFlag = QStringLiteral("--bench-first-paint=");
    const QString clickFlag = QStringLiteral("--bench-click=");
    const QString openFlag = QStringLiteral("--open=");
    // "--narrow" keeps the narrow layout (top bar and tabs) in this wide window.
    bool narrow = false;
    // "--hidden" (the autostart entry's start at login) keeps the window in the tray.
    bool hidden = false;
    for (const QString& argument : QApplication::arguments()) {
        if (argument.startsWith(openFlag))
            startLocation = argument.mid(openFlag.size());
        narrow = narrow || argument == QLatin1String("--narrow");
        hidden = hidden || argument == velmio::AutostartEntry::hiddenFlag;
        if (argument.startsWith(benchFlag))
            probe = std::make_unique<velmio::host::FirstPaintProbe>(argument.mid(benchFlag.size()));
        if (argument.startsWith(clickFlag))
            clickers.push_back(
                std::make_unique<velmio::host::BenchClicker>(argument.mid(clickFlag.size())));
    }

    // A second start of the program shows the running one's window instead. Benchmarks
    // start their own copies and keep them apart.
    std::unique_ptr<velmio::host::InstanceActivation> activation;
    if (!probe && clickers.empty()) {
        const QString name = velmio::host::InstanceActivation::defaultName(config.applicationId);
        if (velmio::host::InstanceActivation::activateRunning(name))
            return 0;
        activation = std::make_unique<velmio::host::InstanceActivation>(name);
        activation->listen();
    }

    // The keyring's set-up (its library and session) runs on its own thread while the window
    // is built; the stored token is the first thing the program reads.
    velmio::TokenStorage::warmUpKeyring();

    velmio::ChannelMessenger messenger;
    velmio::host::MainWindow window;
    velmio::host::AppDelegate delegate(config, &messenger, &window);
    QObject::connect(&window, &velmio::host::MainWindow::quitRequested, &application,
                     &QApplication::quit);
    if (activation) {
        QObject::connect(activation.get(), &velmio::host::InstanceActivation::activationRequested,
                         &delegate, &velmio::host::AppDelegate::restoreAllWindows);
    }

    velmio::fireAndForget(
        velmio::main({config, window.libraryContainer(), &messenger, startLocation, narrow}),
        velmio::LogTag("[main]"));
    delegate.registerChannels();
    window.showAtStart(hidden, QSystemTrayIcon::isSystemTrayAvailable());
    return QApplication::exec();
}
