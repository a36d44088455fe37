#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace velmio {

class AppRouter;
class BusyBar;
class ProviderContainer;
class SidebarView;

// The sidebar as the desktop shell shows it: it watches the session, the tenant
// choice, the room and DM lists, presence and the router, and acts on what the
// user asks (navigation, reordering, logout).
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~Sidebar() override;

    SidebarView* view() const { return m_view; }
    // Shown while signing out, when the sidebar's controls are disabled.
    BusyBar* logoutProgress() const { return m_logoutProgress; }

private:
    void refresh();
    void watchSources();
    QCoro::Task<> saveOrder(QList<qint64> orderedIds);
    QCoro::Task<> logout();

    struct Sources;
    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    SidebarView* m_view;
    BusyBar* m_logoutProgress;
    std::unique_ptr<Sources> m_sources;
};

} // namespace velmio
