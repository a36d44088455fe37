#include "shell/home_shell_desktop.h"

#include "channel/method_channel.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/unread_providers.h"
#include "services/auth/auth_service.h"
#include "services/notifications/dock_badge.h"
#include "services/platform/app_badge_service.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_service.h"
#include "shell/sidebar/sidebar.h"

#include <QHBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[HomeShell]");
constexpr LogTag badgeLog("[Badge/Desktop]");

bool endsWithAny(const QString& name, std::initializer_list<const char*> endings) {
    for (const char* ending : endings) {
        if (name.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

} // namespace

struct HomeShellDesktop::Watches {
    Watched<decltype(roomsProvider)::EntryType> rooms;
    Watched<decltype(dmListProvider)::EntryType> dms;
    Watched<decltype(totalUnreadProvider)::EntryType> total;
};

HomeShellDesktop::HomeShellDesktop(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : ShellFrame(parent)
    , m_container(container)
    , m_sidebar(new Sidebar(container, router, this))
    , m_pageArea(new QWidget(this)) {
    setObjectName(QStringLiteral("HomeShellDesktop"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageArea, 1);
    start();
}

HomeShellDesktop::~HomeShellDesktop() {
    m_tenantRefresh.stop();
    m_watches.reset();
    if (!m_realtime)
        return;
    for (const qint64 id : std::as_const(m_subscribedRoomIds))
        fireAndForget(
            m_realtime->unsubscribe(QStringLiteral("private-room.") + QString::number(id)), log);
    m_subscribedRoomIds.clear();
    if (m_myUserId)
        fireAndForget(m_realtime->unsubscribeUser(*m_myUserId), log);
}

void HomeShellDesktop::setPage(QWidget* page) {
    m_page = page;
    if (!page)
        return;
    page->setParent(m_pageArea);
    m_pageArea->layout()->addWidget(page);
    page->show();
}

void HomeShellDesktop::start() {
    m_tenantRefresh.setInterval(tenantRefreshInterval);
    connect(&m_tenantRefresh, &QTimer::timeout, this,
            [this] { fireAndForget(refreshTenants(), log); });
    m_tenantRefresh.start();

    m_realtime = &m_container.read(realtimeServiceProvider);
    connect(m_realtime, &RealtimeService::eventReceived, this, &HomeShellDesktop::onRealtimeEvent);
    // What changed while the connection was down arrived as no event.
    connect(m_realtime, &RealtimeService::resubscribed, this, &HomeShellDesktop::reloadLists);
    fireAndForget(m_realtime->subscribeOnline(), log);
    const AuthSnapshot snapshot = m_container.read(authStateProvider).snapshot();
    if (snapshot.user) {
        m_myUserId = snapshot.user->id;
        fireAndForget(subscribeOwnChannel(*m_myUserId), log);
    }

    m_watches.reset(new Watches{m_container.watch(roomsProvider), m_container.watch(dmListProvider),
                                m_container.watch(totalUnreadProvider)});
    auto syncRooms = [this] { syncSubscriptions(m_watches->rooms.value().valueOr({})); };
    auto syncDms = [this] { syncSubscriptions(m_watches->dms.value().valueOr({})); };
    auto badge = [this] { fireAndForget(updateBadge(int(m_watches->total.value())), badgeLog); };
    m_watches->rooms.onChange(this, syncRooms);
    m_watches->dms.onChange(this, syncDms);
    m_watches->total.onChange(this, badge);
    syncRooms();
    syncDms();
    badge();
    // Both lists are fetched fresh whenever a desktop shell starts.
    QTimer::singleShot(0, this, &HomeShellDesktop::reloadLists);
}

void HomeShellDesktop::reloadLists() {
    m_container.invalidate(roomsProvider);
    m_container.invalidate(dmListProvider);
}

QCoro::Task<> HomeShellDesktop::subscribeOwnChannel(qint64 userId) {
    QPointer<HomeShellDesktop> self(this);
    co_await m_realtime->subscribeUser(userId);
    // Unread changes that happened before the channel was live would go unseen until the
    // next event: the lists are read again once it is.
    if (self)
        self->reloadLists();
}

void HomeShellDesktop::syncSubscriptions(const QList<Room>& rooms) {
    for (const auto& room : rooms) {
        if (m_subscribedRoomIds.contains(room.id) || !m_realtime)
            continue;
        m_subscribedRoomIds.insert(room.id);
        fireAndForget(
            m_realtime->subscribe(QStringLiteral("private-room.") + QString::number(room.id)), log);
    }
}

void HomeShellDesktop::onRealtimeEvent(const RealtimeEvent& event) {
    const bool message = endsWithAny(
        event.event, {"message.sent", "MessageSent", "message.deleted", "MessageDeleted"});
    const bool tenant = endsWithAny(event.event, {"tenant.unread.changed", "TenantUnreadChanged"});
    if (!message && !tenant)
        return;
    reloadLists();
    if (tenant)
        fireAndForget(refreshTenants(), log);
}

QCoro::Task<> HomeShellDesktop::refreshTenants() {
    QPointer<HomeShellDesktop> self(this);
    ProviderContainer& container = m_container;
    try {
        const AuthResult me = co_await container.read(authServiceProvider).fetchMe();
        if (!self)
            co_return;
        container.read(authStateProvider).setLoggedIn(me.user, me.tenants, me.appVersions);
    } catch (...) {
        // The next tick tries again.
    }
}

QCoro::Task<> HomeShellDesktop::updateBadge(int count) {
    badgeLog(QStringLiteral("-> ") + QString::number(count));
    const AppConfig config = m_container.config();
    co_await DockBadge::setBadge(m_container.read(hostChannelsProvider).dock, count);
    try {
        auto& service = AppBadgeService::platform(config.applicationId);
        if (co_await service.isSupported())
            co_await service.updateBadgeCount(count);
    } catch (const std::exception& e) {
        badgeLog(QStringLiteral("badge service failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace velmio
