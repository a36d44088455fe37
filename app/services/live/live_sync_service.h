#pragma once

#include "services/live/coalesced_run.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/realtime_event.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace velmio {

class LiveSession;
class ProviderContainer;
class RealtimeService;
class SettledBadge;
class WakeWatcher;

struct LiveSyncTimings {
    std::chrono::milliseconds tenantRefresh = std::chrono::seconds(30);
    // How long the unread total must hold still before the badge shows it.
    std::chrono::milliseconds badgeSettle = std::chrono::milliseconds(100);
};

// The signed-in user's live data, for whichever shell is shown. It follows the session: a
// sign-in makes a `LiveSession` with a connection of its own, a sign-out (or another user)
// ends it, so every session starts from a fresh connection. While a session lives it keeps
// the rooms of the chosen tenant's lists subscribed, reloads the lists once per burst of
// message events, and reads the account's tenants every 30 seconds and on unread events.
// For the whole run it feeds the launcher badge with the settled unread total.
class LiveSyncService : public QObject {
    Q_OBJECT
public:
    using RealtimeFactory = std::function<std::unique_ptr<RealtimeService>()>;

    LiveSyncService(ProviderContainer& container, RealtimeFactory makeRealtime,
                    LiveSyncTimings timings = {});
    ~LiveSyncService() override;

    // The current session's connection, or null while signed out.
    RealtimeService* realtime() const;
    LiveSession* session() const;
    // This run's device id, shared by every session's status frames and the presence reports.
    const QString& deviceId() const { return m_deviceId; }
    QSet<qint64> currentOnlineUsers() const;
    QSet<qint64> currentAwayUsers() const;

    // Reads both lists anew (a shell that appears wants them fresh); folded into a reload
    // under way.
    void reloadLists();
    // Sign-out: disconnects the session for good; no session starts again until the
    // session state has been signed out. Always completes.
    QCoro::Task<> endSession();

Q_SIGNALS:
    // A session began (its connection) or ended (null).
    void realtimeChanged(velmio::RealtimeService* realtime);
    void onlineUsersChanged(const QSet<qint64>& online);
    void awayUsersChanged(const QSet<qint64>& away);
    // Every server event of the session, classified once.
    void eventArrived(velmio::LiveEventKind kind, const velmio::RealtimeEvent& event);
    // Live events may have been missed (the connection came back, or the machine woke from
    // sleep): whoever shows live data reads it again. The lists are reloaded already.
    void resumed();
    // The service became reachable (true: the session's live connection stands and the
    // latest request was answered) or was lost (false).
    void connectionChanged(bool connected);

private:
    struct Sources;

    void watchSources();
    void followSession();
    void startSession(qint64 userId);
    QCoro::Task<> closeSession();
    void announceRealtime();
    void syncRooms();
    void listsChanged();
    void offerBadge();
    bool badgeInputsSettled() const;
    void reloadNow();
    void onWake();
    void updateConnection();
    QCoro::Task<> refreshTenants();

    ProviderContainer& m_container;
    RealtimeFactory m_makeRealtime;
    LiveSyncTimings m_timings;
    QString m_deviceId;
    std::unique_ptr<Sources> m_sources;
    QPointer<LiveSession> m_session;
    // Set by `endSession` until the state is signed out, so a late answer that still
    // names the user does not start the ended session again.
    bool m_signingOut = false;
    CoalescedRun m_listReload;
    CoalescedRun m_tenantReload;
    QTimer m_tenantTimer;
    bool m_connected = false;
    SettledBadge* m_badge = nullptr;
    WakeWatcher* m_wake = nullptr;
};

} // namespace velmio
