#pragma once

#include "models/room.h"
#include "routing/shell_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace velmio {

class AppRouter;
class ProviderContainer;
class RealtimeService;
struct RealtimeEvent;
class Sidebar;

// The wide layout: the sidebar on the left, the routed page on the right. It keeps
// the signed-in user's live data flowing: the user, presence and room channels,
// list reloads on message events, the tenant refresh and the badge.
class HomeShellDesktop : public ShellFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds tenantRefreshInterval{30};

    HomeShellDesktop(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~HomeShellDesktop() override;

    void setPage(QWidget* page) override;
    const QSet<qint64>& subscribedRoomIds() const { return m_subscribedRoomIds; }
    Sidebar* sidebar() const { return m_sidebar; }

private:
    void start();
    void syncSubscriptions(const QList<Room>& rooms);
    void onRealtimeEvent(const RealtimeEvent& event);
    QCoro::Task<> refreshTenants();
    QCoro::Task<> updateBadge(int count);
    void reloadLists();

    struct Watches;
    ProviderContainer& m_container;
    Sidebar* m_sidebar;
    QWidget* m_pageArea;
    QPointer<QWidget> m_page;
    QTimer m_tenantRefresh;
    QPointer<RealtimeService> m_realtime;
    QSet<qint64> m_subscribedRoomIds;
    std::optional<qint64> m_myUserId;
    std::unique_ptr<Watches> m_watches;
};

} // namespace velmio
