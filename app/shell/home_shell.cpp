/*
 * Builds the narrow shell: a top bar, the connection line, the page area and a tab bar in one
 * column, kept in step with the provider container and the router. watchSources subscribes to the
 * tenant code, three unread counts, the auth state and router changes, and each of them calls
 * refresh. refresh first points the room watch at the current location through followRoom, then
 * rebuilds the top bar state, the tab selection and the badges. Signals from the top bar and the
 * tabs become router navigation.
 */
#include "shell/home_shell.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/unread_providers.h"
#include "routing/app_router.h"
#include "routing/route_match.h"
#include "screens/login/sign_out_to_login.h"
#include "shell/connection_line.h"
#include "shell/narrow_shell_rules.h"
#include "shell/narrow_tab_bar.h"
#include "shell/narrow_top_bar.h"
#include "shell/sidebar/sidebar_rules.h"

#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace velmio {

namespace {
constexpr LogTag log("[HomeShell]");
}

// Watched entries kept for the life of this shell. room and roomId change together as the location
// enters or leaves a room.
struct HomeShell::Sources {
    Watched<decltype(currentTenantCodeProvider)::EntryType> tenantCode;
    Watched<decltype(groupUnreadProvider)::EntryType> groupUnread;
    Watched<decltype(dmUnreadProvider)::EntryType> dmUnread;
    Watched<decltype(otherTenantsUnreadProvider)::EntryType> otherUnread;
    // The open room's detail, which tells whether it belongs under the DM tab.
    std::optional<qint64> roomId;
    std::unique_ptr<Watched<AsyncEntry<RoomDetail>>> room;
};

HomeShell::HomeShell(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : ShellFrame(parent)
    , m_container(container)
    , m_router(router)
    , m_topBar(new NarrowTopBar(this))
    , m_pageArea(new QWidget(this))
    , m_tabBar(new NarrowTabBar(this)) {
    setObjectName(QStringLiteral("HomeShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    // Placed between the top bar and the page, so the notice sits above whatever page is shown.
    layout->addWidget(new ConnectionLine(&container.read(liveSyncProvider), this));
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the page take all the height the bars leave.
    layout->addWidget(m_pageArea, 1);
    layout->addWidget(m_tabBar);

    // Live data runs for the session, whichever shell is shown.
    QPointer<LiveSyncService> live = &container.read(liveSyncProvider);
    connect(m_topBar, &NarrowTopBar::backRequested, this, &HomeShell::back);
    connect(m_topBar, &NarrowTopBar::switchTenantRequested, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/tenants"));
    });
    connect(m_topBar, &NarrowTopBar::logoutRequested, this,
            [this] { fireAndForget(signOutToLogin(m_container, m_router, this), log); });
    connect(m_tabBar, &NarrowTabBar::tabChosen, this, [this](narrow::Tab tab) {
        if (m_router)
            m_router->go(narrow::tabLocation(tab));
    });
    // The subscriptions come before the first refresh, which reads m_sources.
    watchSources();
    refresh();
    // Both lists are fetched fresh whenever a shell appears.
    QTimer::singleShot(0, this, [live] {
        if (live)
            live->reloadLists();
    });
}

// Defined here because Sources is complete only in this file, and unique_ptr needs the complete
// type to delete it.
HomeShell::~HomeShell() = default;

void HomeShell::watchSources() {
    // The room fields start empty; followRoom fills them.
    m_sources.reset(
        new Sources{m_container.watch(currentTenantCodeProvider),
                    m_container.watch(groupUnreadProvider), m_container.watch(dmUnreadProvider),
                    m_container.watch(otherTenantsUnreadProvider), std::nullopt, nullptr});
    m_sources->tenantCode.onChange(this, [this] { refresh(); });
    m_sources->groupUnread.onChange(this, [this] { refresh(); });
    m_sources->dmUnread.onChange(this, [this] { refresh(); });
    m_sources->otherUnread.onChange(this, [this] { refresh(); });
    connect(&m_container.read(authStateProvider), &AuthStateNotifier::changed, this,
            &HomeShell::refresh);
    if (m_router)
        connect(m_router, &AppRouter::changed, this, &HomeShell::refresh);
}

void HomeShell::followRoom() {
    // A location that is not a room gives no id, which drops the room watch.
    const auto roomId = m_router ? extractRoomId(m_router->location()) : std::nullopt;
    // For the same room the existing watch is kept, so a refresh does not subscribe again.
    if (roomId == m_sources->roomId)
        return;
    m_sources->roomId = roomId;
    m_sources->room.reset();
    if (!roomId)
        return;
    m_sources->room.reset(
        new Watched<AsyncEntry<RoomDetail>>(m_container.watch(roomDetailProvider(*roomId))));
    m_sources->room->onChange(this, [this] { refresh(); });
}

void HomeShell::refresh() {
    // Runs first so that the room detail read below belongs to the current location.
    followRoom();
    const QString location = m_router ? m_router->location() : QString();
    const AuthSnapshot session = m_container.read(authStateProvider).snapshot();
    const auto tenant = sidebar::currentTenant(session.tenants, m_sources->tenantCode.value());
    NarrowTopBar::State bar;
    // Back shows below top level, e.g. at /rooms/5 but not at /rooms.
    bar.showBack = !narrow::isTopLevel(location);
    // The title is empty when no current tenant is found.
    bar.title = tenant ? tenant->name : QString();
    bar.otherTenantsUnread = m_sources->otherUnread.value();
    if (session.user) {
        bar.userName = session.user->name;
        bar.userEmail = session.user->email;
    }
    m_topBar->setState(bar);
    // Inside a room, the room screen brings its own bar.
    m_topBar->setVisible(!narrow::isInRoom(location));

    // Stays unknown until the room detail has loaded. selectedTab then treats the room as not a
    // DM, so the Chat tab is selected meanwhile.
    std::optional<bool> roomIsDm;
    if (m_sources->room) {
        if (const auto& detail = m_sources->room->value().value())
            roomIsDm = detail->room.isDmFamily();
    }
    m_tabBar->setSelected(narrow::selectedTab(location, roomIsDm));
    m_tabBar->setBadges(m_sources->groupUnread.value(), m_sources->dmUnread.value());
}

void HomeShell::back() {
    // The router keeps no history of its own: back leads to the parent place.
    if (m_router)
        m_router->go(narrow::parentPath(m_router->location()));
}

void HomeShell::setPage(QWidget* page) {
    // The adaptive shell owns the page; this one only shows it.
    m_page = page;
    if (!page)
        return;
    // The page moves into this shell's area. The adaptive shell deletes replaced pages, so nothing
    // is removed here.
    page->setParent(m_pageArea);
    m_pageArea->layout()->addWidget(page);
    page->show();
}

} // namespace velmio
