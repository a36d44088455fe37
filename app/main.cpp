#include "main.h"

#include "core/log.h"
#include "providers/host_channels.h"
#include "providers/provider_container.h"
#include "services/platform/firebase_layer.h"
#include "services/version_cache.h"
#include "services/windows_tray.h"
#include "theme/app_theme.h"
#include "velmio_app.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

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

void mountRoot(QWidget* container, const HostContext& context) {
    auto* layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(new VelmioApp(context.config, context.messenger, container));
}

} // namespace

QCoro::Task<> main(HostContext context) {
    // The UI binding is the QApplication the host made; it must exist by now.
    log(QStringLiteral("starting"));
    QPointer<QWidget> container(context.container);
    co_await initializeFirebase();
    initCurrentVersionCache(context.config);
    WindowsTray::instance();
    if (container)
        mountRoot(container, makeContainer(context));
}

} // namespace velmio
