/*
 * Connects the desktop sidebar view to app state. It watches six providers, the auth state and the
 * router, and on any change rebuilds a whole SidebarState and hands it to SidebarView. The view's
 * requests come back as signals: navigation goes to the router, reorders are sent to the server,
 * starting a DM and shortcut help open their dialogs, and logout runs with the view busy and a
 * progress bar shown. watchSources must run before refresh, since refresh reads m_sources.
 */
#include "shell/sidebar/sidebar.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/update_providers.h"
#include "routing/app_router.h"
#include "screens/dms/start_dm_sheet.h"
#include "screens/login/sign_out_to_login.h"
#include "screens/shortcuts/shortcut_help.h"
#include "services/api/mobile_api_service.h"
#include "services/update/version_cache.h"
#include "shell/sidebar/sidebar_view.h"
#include "widgets/busy_bar.h"
#include "widgets/busy_guard.h"
#include "widgets/toast.h"

#include <QVBoxLayout>

namespace velmio {

namespace {
constexpr LogTag log("[Sidebar]");
}

// The six watched provider entries are bundled here so they live as long as the sidebar and their
// change callbacks keep reaching refresh.
struct Sidebar::Sources {
    Watched<decltype(currentTenantCodeProvider)::EntryType> tenantCode;
    Watched<decltype(roomsProvider)::EntryType> rooms;
    Watched<decltype(dmListProvider)::EntryType> dms;
    Watched<decltype(onlineUsersProvider)::EntryType> online;
    Watched<decltype(awayUsersProvider)::EntryType> away;
    Watched<decltype(hasUpdateProvider)::EntryType> hasUpdate;
};

Sidebar::Sidebar(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_view(new SidebarView(this))
    , m_logoutProgress(new BusyBar(QStringLiteral("ログアウト中"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    m_logoutProgress->setObjectName(QStringLiteral("logoutProgress"));
    layout->addWidget(m_logoutProgress);
    setFixedWidth(SidebarView::width);

    // m_router is a QPointer, so once the router is gone navigation does nothing.
    connect(m_view, &SidebarView::navigate, this, [this](const QString& location) {
        if (m_router)
            m_router->go(location);
    });
    connect(m_view, &SidebarView::reorderRequested, this,
            [this](const QList<qint64>& ids) { fireAndForget(saveOrder(ids), log); });
    connect(m_view, &SidebarView::startDmRequested, this,
            [this] { StartDmSheet::show(m_container, m_router, this); });
    connect(m_view, &SidebarView::shortcutHelpRequested, this, [this] { openShortcutHelp(this); });
    connect(m_view, &SidebarView::logoutRequested, this, [this] { fireAndForget(logout(), log); });
    // The sources are created before the first refresh dereferences them.
    watchSources();
    refresh();
}

Sidebar::~Sidebar() = default;

void Sidebar::watchSources() {
    m_sources.reset(
        new Sources{m_container.watch(currentTenantCodeProvider), m_container.watch(roomsProvider),
                    m_container.watch(dmListProvider), m_container.watch(onlineUsersProvider),
                    m_container.watch(awayUsersProvider), m_container.watch(hasUpdateProvider)});
    // Every source triggers the same full refresh; nothing is compared or patched.
    m_sources->tenantCode.onChange(this, [this] { refresh(); });
    m_sources->rooms.onChange(this, [this] { refresh(); });
    m_sources->dms.onChange(this, [this] { refresh(); });
    m_sources->online.onChange(this, [this] { refresh(); });
    m_sources->away.onChange(this, [this] { refresh(); });
    m_sources->hasUpdate.onChange(this, [this] { refresh(); });
    connect(&m_container.read(authStateProvider), &AuthStateNotifier::changed, this,
            &Sidebar::refresh);
    if (m_router)
        connect(m_router, &AppRouter::changed, this, &Sidebar::refresh);
}

void Sidebar::refresh() {
    // Each refresh builds the state from scratch, with nothing carried over from the previous one.
    const AuthSnapshot session = m_container.read(authStateProvider).snapshot();
    SidebarState state;
    state.location = m_router ? m_router->location() : QString();
    state.user = session.user;
    state.tenants = session.tenants;
    state.tenantCode = m_sources->tenantCode.value();
    state.tenantDomainSuffix = m_container.config().tenantAddressSuffix();
    state.rooms = m_sources->rooms.value().value();
    state.dms = m_sources->dms.value().value();
    // Presence lists with no value yet become empty lists.
    state.online = m_sources->online.value().valueOr({});
    state.away = m_sources->away.value().valueOr({});
    state.version = currentVersionCache();
    state.hasUpdate = m_sources->hasUpdate.value();
    m_view->setState(state);
}

QCoro::Task<> Sidebar::saveOrder(QList<qint64> orderedIds) {
    // The QPointer is taken before the await because the sidebar may be destroyed while the
    // request is out. The toast is shown only if the sidebar still exists.
    QPointer<Sidebar> self(this);
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // With no tenant chosen nothing is sent and no error is shown.
    if (!tenant)
        co_return;
    try {
        co_await m_container.read(mobileApiProvider).reorderRooms(*tenant, orderedIds);
    } catch (...) {
        if (self)
            Toast::show(self, QStringLiteral("並び順の保存に失敗しました"),
                        std::chrono::seconds(4));
    }
}

QCoro::Task<> Sidebar::logout() {
    // The end of the session can take a while (the browser's end-of-session page).
    const BusyGuard busy({m_view}, m_logoutProgress);
    // The guard lives across this await, so the view stays busy and the progress bar shown until
    // sign-out has finished.
    co_await signOutToLogin(m_container, m_router, this);
}

} // namespace velmio
