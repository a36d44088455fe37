#include "velmio_app.h"

#include "container/provider_container.h"
#include "core/log.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/idle_providers.h"
#include "providers/media_providers.h"
#include "providers/outbox_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/unread_providers.h"
#include "routing/app_router.h"
#include "routing/location.h"
#include "routing/router_provider.h"
#include "routing/router_view.h"
#include "routing/screen_factory.h"
#include "services/media/image_loader.h"
#include "services/notifications/desktop_notifier.h"
#include "services/notifications/push_service.h"
#include "services/presence/presence_reporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmio {

namespace {
constexpr LogTag log("[main]");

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
    startAfterFirstPaint();
    // The idle detector lives as long as the root and sees every pointer and key event
    // of the program (it never swallows one).
    m_container.read(idleDetectorProvider).detector()->watchInput(QCoreApplication::instance());
    openFirstScreen();
}

VelmioApp::~VelmioApp() = default;

void VelmioApp::startAfterFirstPaint() {
    // The live data (the realtime connection and its lists) are not needed for the first
    // screen: they start once it has painted, or after a bound when nothing paints (a root
    // that is never shown). A screen that needs them earlier creates them itself.
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(liveDataBound, this, &VelmioApp::startLiveData);
}

bool VelmioApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_liveDataStarted) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* screen = m_view->currentScreen();
        if (widget && screen && (widget == screen || screen->isAncestorOf(widget))) {
            QCoreApplication::instance()->removeEventFilter(this);
            // After this paint has reached the screen, not inside it.
            QTimer::singleShot(0, this, &VelmioApp::startLiveData);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VelmioApp::startLiveData() {
    if (m_liveDataStarted)
        return;
    m_liveDataStarted = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // The live data, and with it the launcher badge, run for as long as the program does.
    m_container.read(liveSyncProvider);
    // What the outbox keeps from an earlier run goes out once the server answers.
    m_container.read(outboxDeliveryProvider).deliverSoon();
}

void VelmioApp::openFirstScreen() {
    if (!m_router->location().isEmpty())
        return;
    if (!m_container.read(authStateProvider).state().isLoading()) {
        m_router->go(QStringLiteral("/"));
        return;
    }
    // The session's first answer (the stored token read) makes the router open the first
    // screen, so that it is built once, for that answer. Should the answer be slow (a
    // keyring waiting on its unlock prompt, a slow server), the start screen shows anyway.
    QTimer::singleShot(firstScreenGrace, this, [this] {
        if (m_router && m_router->location().isEmpty())
            m_router->go(QStringLiteral("/"));
    });
}

void VelmioApp::navigateFromTap(const QString& location) {
    // A tap names a place the user did not type: one that opens nothing leaves the
    // current screen as it is. The query is left out of the log line.
    if (!m_router)
        return;
    if (m_router->goIfRoutable(location))
        log(QStringLiteral("Tap to %1 ignored: it opens no screen")
                .arg(Location::parse(location).path));
}

void VelmioApp::wireCallbacks() {
    QPointer<VelmioApp> self(this);
    auto& push = m_container.read(pushServiceProvider);
    push.onNavigate = [self](const QString& path) {
        if (self)
            self->navigateFromTap(path);
    };
    ProviderContainer* container = &m_container;
    push.onForegroundMessage = [container] {
        container->set(unreadCountProvider, container->read(unreadCountProvider) + 1);
    };
    DesktopNotifier::ensureInitialized(m_container.read(hostChannelsProvider).notify);
    DesktopNotifier::setTapHandler([self](const QVariantMap& data) {
        // The room; the message id travels along but a desktop click opens the room as it is.
        const QString roomId = data.value(QStringLiteral("room_id")).toString();
        if (self && !roomId.isEmpty())
            self->navigateFromTap(QStringLiteral("/rooms/") + roomId);
    });
}

} // namespace velmio
