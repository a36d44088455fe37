#pragma once

#include "routing/route_match.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmio {

class AppRouter;
class ShellFrame;

// Shows what the router's location opens: a top-level screen, or the shell with
// its page. A page is rebuilt only when its key changes. A place that opens nothing
// shows the error screen, inside the shell when the session may use it. Until the
// router has a place it shows nothing.
class RouterView : public QWidget {
    Q_OBJECT
public:
    struct Factory {
        std::function<QWidget*(const RouteMatch&, QWidget* parent)> page;
        std::function<ShellFrame*(QWidget* parent)> shell;
    };

    RouterView(AppRouter* router, Factory factory, QWidget* parent = nullptr);

    QWidget* currentScreen() const { return m_screen; }
    QWidget* currentPage() const { return m_page; }

private:
    void sync();
    void replaceScreen(QWidget* screen);
    // The router's error screen, whose way home goes through the router.
    QWidget* errorScreen(QWidget* parent);

    QPointer<AppRouter> m_router;
    Factory m_factory;
    QPointer<QWidget> m_screen;
    QPointer<ShellFrame> m_shell;
    QPointer<QWidget> m_page;
    QString m_pageKey;
};

} // namespace velmio
