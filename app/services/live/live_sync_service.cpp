/*
 * Keeps one LiveSession for the signed-in user and ties the app's providers to it. The constructor
 * wires the watched lists, the auth notifier, the API's reachability signal, the wake watcher and
 * the tenant timer. followSession starts or closes sessions as the auth state changes, and each
 * session's signals are either forwarded or turned into coalesced reloads. List reloads and tenant
 * reads run through CoalescedRun: `request()` asks for a run and `finished()` is called once the
 * work has ended. The badge is offered the unread total on every relevant change, together with
 * whether its inputs have settled.
 */
#include "services/live/live_sync_service.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/unread_providers.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "services/live/live_session.h"
#include "services/live/wake_watcher.h"
#include "services/notifications/app_badge_updater.h"
#include "services/notifications/settled_badge.h"
#include "services/platform/app_badge_service.h"
#include "services/platform/device_id.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

namespace {

constexpr LogTag log("[Realtime]");
constexpr LogTag badgeLog("[Badge]");

// A list that is loading or failed says nothing about the tenant now chosen.
template <typename Value> bool isFresh(const Value& value) {
    // All three must hold, so a value kept while a reload runs is not taken either.
    return !value.isLoading() && !value.hasError() && value.hasValue();
}

} // namespace

// The four watched providers; their change handlers are set in watchSources, and `m_sources` stays
// null until then.
struct LiveSyncService::Sources {
    Watched<decltype(currentTenantCodeProvider)::EntryType> tenant;
    Watched<decltype(roomsProvider)::EntryType> rooms;
    Watched<decltype(dmListProvider)::EntryType> dms;
    Watched<decltype(totalUnreadProvider)::EntryType> total;
};

// The order of steps matters: `m_badge` must exist before anything calls offerBadge, and
// watchSources must run before followSession, because startSession's syncRooms reads `m_sources`
// without a null check.
LiveSyncService::LiveSyncService(ProviderContainer& container, RealtimeFactory makeRealtime,
                                 LiveSyncTimings timings)
    : m_container(container)
    , m_makeRealtime(std::move(makeRealtime))
    , m_timings(timings)
    , m_deviceId(newRunDeviceId())
    , m_listReload([this] { reloadNow(); })
    , m_tenantReload([this] { fireAndForget(refreshTenants(), log); }) {
    // Copied into the badge callback, which reads the dock channel anew on each update.
    const QString applicationId = container.config().applicationId;
    m_badge = new SettledBadge(
        m_timings.badgeSettle,
        [this, applicationId](int count) {
            fireAndForget(updateAppBadge(m_container.read(hostChannelsProvider).dock,
                                         AppBadgeService::platform(applicationId), count),
                          badgeLog);
        },
        this);
    m_wake = new WakeWatcher(this);
    connect(m_wake, &WakeWatcher::woke, this, &LiveSyncService::onWake);
    // The timer runs only while a session exists: startSession starts it and closeSession stops
    // it.
    m_tenantTimer.setInterval(m_timings.tenantRefresh);
    connect(&m_tenantTimer, &QTimer::timeout, this, [this] { m_tenantReload.request(); });
    connect(&m_container.read(apiClientProvider), &ApiClient::reachabilityChanged, this,
            &LiveSyncService::updateConnection);
    watchSources();
    followSession();
    offerBadge();
}

// Reachable needs both ways to the service: a live connection that stands while every
// request fails (or one that is down while requests pass) is no working connection.
void LiveSyncService::updateConnection() {
    // Both tests must pass. For example, a socket that is up while the API is unreachable gives
    // false.
    const RealtimeService* live = realtime();
    const bool connected =
        live && live->isConnected() && m_container.read(apiClientProvider).isReachable();
    // Emits only when the combined value flips. Because `m_connected` starts false, the first
    // emission is always true.
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT connectionChanged(connected);
}

// Sessions still open are children and go with the service.
LiveSyncService::~LiveSyncService() = default;

void LiveSyncService::watchSources() {
    m_sources.reset(new Sources{m_container.watch(currentTenantCodeProvider),
                                m_container.watch(roomsProvider), m_container.watch(dmListProvider),
                                m_container.watch(totalUnreadProvider)});
    // A new tenant drops the held rooms; the reloaded lists then hold their own through
    // listsChanged.
    m_sources->tenant.onChange(this, [this] {
        // The rooms of the tenant left behind are left too; the new lists bring their own.
        if (m_session)
            m_session->dropRooms();
    });
    m_sources->rooms.onChange(this, [this] { listsChanged(); });
    m_sources->dms.onChange(this, [this] { listsChanged(); });
    m_sources->total.onChange(this, [this] { offerBadge(); });
    // Each auth change may start or close a session and changes whether the badge inputs have
    // settled.
    connect(&m_container.read(authStateProvider), &AuthStateNotifier::changed, this, [this] {
        followSession();
        offerBadge();
    });
}

LiveSession* LiveSyncService::session() const {
    return m_session;
}

RealtimeService* LiveSyncService::realtime() const {
    return m_session ? m_session->realtime() : nullptr;
}

// Empty while signed out, as is the away set below.
QSet<qint64> LiveSyncService::currentOnlineUsers() const {
    auto* service = realtime();
    return service ? service->currentOnlineUsers() : QSet<qint64>();
}

QSet<qint64> LiveSyncService::currentAwayUsers() const {
    auto* service = realtime();
    return service ? service->currentAwayUsers() : QSet<qint64>();
}

// A loading state is ignored. No user closes any session and clears `m_signingOut`. The same user
// as the current session changes nothing. Another user replaces the session: with user 5 signed
// in, a state naming user 7 closes 5's session and starts one for 7.
void LiveSyncService::followSession() {
    const auto& state = m_container.read(authStateProvider).state();
    if (state.isLoading())
        return;
    const std::optional<AppUser> user = state.value() ? state.value()->user : std::nullopt;
    if (!user) {
        m_signingOut = false;
        fireAndForget(closeSession(), log);
        return;
    }
    if (m_signingOut || (m_session && m_session->userId() == user->id))
        return;
    // closeSession clears `m_session` before its first co_await, so the old session is detached
    // before startSession installs the new one.
    fireAndForget(closeSession(), log);
    startSession(user->id);
}

// Each session gets a fresh connection from the factory but shares this run's device id; the
// session is a child of this service.
void LiveSyncService::startSession(qint64 userId) {
    std::unique_ptr<RealtimeService> realtime = m_makeRealtime();
    realtime->setUserId(userId);
    realtime->setDeviceId(m_deviceId);
    auto* session = new LiveSession(std::move(realtime), userId, this);
    m_session = session;
    connect(session, &LiveSession::listsStale, this, [this] { m_listReload.request(); });
    connect(session, &LiveSession::tenantsStale, this, [this] { m_tenantReload.request(); });
    connect(session, &LiveSession::eventArrived, this, &LiveSyncService::eventArrived);
    connect(session, &LiveSession::resumed, this, &LiveSyncService::resumed);
    connect(session->realtime(), &RealtimeService::onlineUsersChanged, this,
            &LiveSyncService::onlineUsersChanged);
    connect(session->realtime(), &RealtimeService::awayUsersChanged, this,
            &LiveSyncService::awayUsersChanged);
    connect(session->realtime(), &RealtimeService::connectionChanged, this,
            &LiveSyncService::updateConnection);
    m_tenantTimer.start();
    // Listeners learn of the new connection and its presence sets before the channels are
    // subscribed.
    announceRealtime();
    session->start();
    // Holds the rooms of any list that is already fresh; lists that load later arrive through
    // listsChanged.
    syncRooms();
}

QCoro::Task<> LiveSyncService::closeSession() {
    // Guarded, because the session is a child of this service and may be destroyed during the
    // await below.
    QPointer<LiveSession> session = m_session;
    if (!session)
        co_return;
    m_session = nullptr;
    // A session on its way out may still speak; nobody listens to it any more.
    QObject::disconnect(session, nullptr, this, nullptr);
    QObject::disconnect(session->realtime(), nullptr, this, nullptr);
    // Stopped here so tenant reads stop with the session; the next startSession restarts the
    // timer.
    m_tenantTimer.stop();
    // Emits a null connection and empty presence sets, because `m_session` is already cleared.
    announceRealtime();
    // After this point only the guarded pointer is used. If the service was destroyed meanwhile,
    // its child went with it and the pointer reads null.
    co_await session->end();
    // Later, not from inside the socket's own signal that ended the wait.
    if (session)
        session->deleteLater();
}

void LiveSyncService::announceRealtime() {
    Q_EMIT realtimeChanged(realtime());
    Q_EMIT onlineUsersChanged(currentOnlineUsers());
    Q_EMIT awayUsersChanged(currentAwayUsers());
}

QCoro::Task<> LiveSyncService::endSession() {
    // Set before closing, so followSession ignores the still signed-in user until the auth state
    // shows no user.
    m_signingOut = true;
    co_await closeSession();
}

void LiveSyncService::syncRooms() {
    if (!m_session)
        return;
    // Lists that are loading or failed are skipped. holdRooms only adds rooms, so a skipped list
    // drops nothing.
    for (const auto* list : {&m_sources->rooms.value(), &m_sources->dms.value()}) {
        if (isFresh(*list))
            m_session->holdRooms(*list->value());
    }
}

void LiveSyncService::listsChanged() {
    syncRooms();
    // A reload counts as done only once neither list is loading, so requests made during it fold
    // into this one.
    if (!m_sources->rooms.value().isLoading() && !m_sources->dms.value().isLoading())
        m_listReload.finished();
    offerBadge();
}

void LiveSyncService::reloadLists() {
    m_listReload.request();
}

// A machine that slept kept its socket open in its own view; the server may not have. The
// connection finds out by itself (and then resumes again); until then what is shown is read
// anew.
void LiveSyncService::onWake() {
    if (!m_session)
        return;
    log(QStringLiteral("woke from sleep: reloading"));
    m_listReload.request();
    m_tenantReload.request();
    Q_EMIT resumed();
}

// Invalidating both lists makes them load again; their change handlers then reach listsChanged,
// which ends the coalesced run.
void LiveSyncService::reloadNow() {
    m_container.invalidate(roomsProvider);
    m_container.invalidate(dmListProvider);
}

QCoro::Task<> LiveSyncService::refreshTenants() {
    // The guard, the session and the container are taken before the await, because this service
    // may be destroyed while the request runs.
    QPointer self(this);
    const QPointer<LiveSession> asking = m_session;
    ProviderContainer& container = m_container;
    std::optional<AuthResult> me;
    try {
        me = co_await container.read(authServiceProvider).fetchMe();
    } catch (...) {
        // The next tick tries again.
    }
    if (!self)
        co_return;
    // Only the session that asked takes the answer: one signed out meanwhile stays so.
    if (me && asking && asking == m_session && !m_signingOut && me->user.id == asking->userId())
        container.read(authStateProvider).setLoggedIn(me->user, me->tenants, me->appVersions);
    // Ends the run whether the read succeeded or not, so the next timer tick or unread event can
    // start another.
    m_tenantReload.finished();
}

bool LiveSyncService::badgeInputsSettled() const {
    return !m_container.read(authStateProvider).state().isLoading() &&
           !m_sources->rooms.value().isLoading() && !m_sources->dms.value().isLoading();
}

void LiveSyncService::offerBadge() {
    // Skipped until the sources are watched.
    if (m_sources)
        m_badge->offer(m_sources->total.value(), badgeInputsSettled());
}

} // namespace velmio
