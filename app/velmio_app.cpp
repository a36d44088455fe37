#include "velmio_app.h"

#include "container/provider_container.h"
#include "providers/host_channels.h"
#include "providers/idle_providers.h"
#include "providers/media_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/router_provider.h"
#include "routing/router_view.h"
#include "routing/screen_factory.h"
#include "services/media/image_loader.h"
#include "services/notifications/desktop_notifier.h"
#include "services/notifications/push_service.h"
#include "services/presence/presence_reporter.h"

#include <QVBoxLayout>

namespace velmio {

namespace {
// The picture loader must exist before the first screen draws an avatar or a logo.
AppRouter* routerWithPictures(ProviderContainer& container) {
    container.read(imageLoaderProvider);
    return &container.read(routerProvider);
}
} // namespace

VelmioApp::VelmioApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(routerWithPictures(container))
    , m_view(new RouterView(m_router, makeScreenFactory(container, m_router), this)) {
    setObjectName(QStringLiteral("VelmioApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    wireCallbacks();
    // The live data, and with it the launcher badge, run for as long as the program does.
    m_container.read(liveSyncProvider);
    // The idle detector lives as long as the root and sees every pointer and key event
    // of the program (it never swallows one).
    m_container.read(idleDetectorProvider).detector()->watchInput(QCoreApplication::instance());
    if (m_router->location().isEmpty())
        m_router->go(QStringLiteral("/"));
}

VelmioApp::~VelmioApp() = default;

void VelmioApp::navigateReplacing(const QString& location) {
    // The router shows its error screen for unknown places; nothing escapes from here.
    if (m_router)
        m_router->go(location);
}

void VelmioApp::wireCallbacks() {
    QPointer<VelmioApp> self(this);
    auto& push = m_container.read(pushServiceProvider);
    push.onNavigate = [self](const QString& path) {
        if (self)
            self->navigateReplacing(path);
    };
    ProviderContainer* container = &m_container;
    push.onForegroundMessage = [container] {
        container->set(unreadCountProvider, container->read(unreadCountProvider) + 1);
    };
    DesktopNotifier::ensureInitialized(m_container.read(hostChannelsProvider).notify);
    DesktopNotifier::setTapHandler([self](const QVariantMap& data) {
        const QString roomId = data.value(QStringLiteral("room_id")).toString();
        if (self && !roomId.isEmpty())
            self->navigateReplacing(QStringLiteral("/rooms/") + roomId);
    });
}

} // namespace velmio
