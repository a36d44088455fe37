#pragma once

#include "routing/shell_frame.h"

#include <QPointer>

namespace velmio {

class AppRouter;
class LiveSyncService;
class ProviderContainer;
class Sidebar;

// The wide layout: the sidebar on the left, the routed page on the right. The live data it
// shows (subscriptions, list reloads, tenant refresh, badge) is the `LiveSyncService`'s;
// the shell asks it for fresh lists whenever it appears.
class HomeShellDesktop : public ShellFrame {
    Q_OBJECT
public:
    HomeShellDesktop(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);

    void setPage(QWidget* page) override;
    Sidebar* sidebar() const { return m_sidebar; }

private:
    QPointer<LiveSyncService> m_live;
    Sidebar* m_sidebar;
    QWidget* m_pageArea;
    QPointer<QWidget> m_page;
};

} // namespace velmio
