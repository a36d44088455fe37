#pragma once

#include "routing/shell_frame.h"

#include <QPointer>

#include <memory>

namespace velmio {

class AppRouter;
class NarrowTabBar;
class NarrowTopBar;
class ProviderContainer;

// The narrow layout: a top bar (none inside a room, whose screen brings its own), the
// routed page and four tabs at the bottom. The live data it shows (subscriptions, list
// reloads, tenant refresh, badge) is the `LiveSyncService`'s, as for the desktop shell.
class HomeShell : public ShellFrame {
    Q_OBJECT
public:
    HomeShell(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~HomeShell() override;

    void setPage(QWidget* page) override;
    NarrowTopBar* topBar() const { return m_topBar; }
    NarrowTabBar* tabBar() const { return m_tabBar; }

private:
    void watchSources();
    void followRoom();
    void refresh();
    void back();

    struct Sources;
    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    NarrowTopBar* m_topBar;
    QWidget* m_pageArea;
    NarrowTabBar* m_tabBar;
    QPointer<QWidget> m_page;
    std::unique_ptr<Sources> m_sources;
};

} // namespace velmio
