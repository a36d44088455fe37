#include "main.h"

#include "container/provider_container.h"
#include "core/log.h"
#include "providers/host_channels.h"
#include "providers/manual_sign_in_provider.h"
#include "providers/preference_providers.h"
#include "routing/app_router.h"
#include "routing/router_provider.h"
#include "services/notifications/windows_tray.h"
#include "services/platform/firebase_layer.h"
#include "services/preferences/theme_service.h"
#include "services/update/version_cache.h"
#include "shell/narrow_layout.h"
#include "theme/app_theme.h"
#include "velmio_app.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>
#include <memory>

namespace velmio {

namespace {

constexpr LogTag log("[main]");

QCoro::Task<> initializeFirebase() {
    try {
        co_await FirebaseLayer::initializeApp();
        log(QStringLiteral("Firebase init OK"));
    } catch (const std::exception& e) {
        log(QStringLiteral("Firebase init failed: ") + QString::fromUtf8(e.what()));
    }
}

// The one container of the process; it lives until the process ends.
ProviderContainer& makeContainer(const HostContext& context) {
    auto* container = new ProviderContainer(context.config, QCoreApplication::instance());
    ChannelMessenger* messenger = context.messenger;
    container->overrideWith(hostChannelsProvider, [messenger](ProviderContainer& c) {
        return std::make_unique<HostChannels>(c.config(), messenger);
    });
    installBrowserFallback(*container);
    container->set(narrowLayoutProvider, context.narrowLayout);
    return *container;
}

void mountRefusal(QWidget* host, const QString& message) {
    auto* layout = host->layout();
    if (!layout)
        layout = new QVBoxLayout(host);
    auto* label = new QLabel(message, host);
    label->setObjectName(QStringLiteral("startupRefusal"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
}

// Opens the start location once, the first time the router stands in the home shell, so that the
// sign-in and the tenant choice on the way are not skipped. A place that opens nothing is logged
// and the shell stays where it is.
void openOnceInShell(AppRouter* router, const QString& location) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto tryOpen = [router, location, connection] {
        if (!router->match() || !router->match()->inShell())
            return;
        QObject::disconnect(*connection);
        if (const auto refusal = router->goIfRoutable(location))
            log(QStringLiteral("start location not opened: ") + *refusal);
    };
    *connection = QObject::connect(router, &AppRouter::changed, router, tryOpen);
    tryOpen();
}

void mountRoot(QWidget* host, ProviderContainer& container) {
    auto* layout = host->layout();
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    container.read(themeServiceProvider).apply();
    layout->addWidget(new VelmioApp(container, host));
}

} // namespace

std::optional<QString> startupRefusal(const AppConfig& config) {
    const QString error = config.validationError();
    if (error.isEmpty())
        return std::nullopt;
    return QStringLiteral("この接続先の設定では起動できません: ") + error;
}

QCoro::Task<> main(HostContext context) {
    // The UI binding is the QApplication the host made; it must exist by now.
    log(QStringLiteral("starting"));
    QPointer<QWidget> container(context.container);
    // A session over plain transport would carry the token in the clear.
    if (const auto refusal = startupRefusal(context.config)) {
        log(QStringLiteral("refusing to start: ") + context.config.validationError());
        if (container)
            mountRefusal(container, *refusal);
        co_return;
    }
    co_await initializeFirebase();
    initCurrentVersionCache(context.config);
    WindowsTray::instance();
    if (!container)
        co_return;
    ProviderContainer& providers = makeContainer(context);
    mountRoot(container, providers);
    if (!context.startLocation.isEmpty())
        openOnceInShell(&providers.read(routerProvider), context.startLocation);
}

} // namespace velmio
