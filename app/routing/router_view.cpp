#include "routing/router_view.h"

#include "routing/app_router.h"
#include "routing/route_error_screen.h"
#include "routing/shell_frame.h"

#include <QVBoxLayout>

namespace velmio {

RouterView::RouterView(AppRouter* router, Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_factory(std::move(factory)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(router, &AppRouter::changed, this, &RouterView::sync);
    sync();
}

void RouterView::replaceScreen(QWidget* screen) {
    // The old screen leaves the layout at once, so that the new one is laid out alone.
    if (m_screen) {
        m_screen->hide();
        layout()->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = screen;
    if (screen) {
        layout()->addWidget(screen);
        screen->show();
    }
}

void RouterView::sync() {
    // Before the router's first place there is nothing to build.
    if (!m_router || m_router->location().isEmpty())
        return;
    const auto& match = m_router->match();
    const bool inShell = match ? match->inShell() : m_router->errorInShell();
    if (!inShell) {
        m_shell = nullptr;
        m_page = nullptr;
        m_pageKey.clear();
        replaceScreen(match ? m_factory.page(*match, this) : errorScreen(this));
        return;
    }
    if (!m_shell) {
        m_shell = m_factory.shell(this);
        m_pageKey.clear();
        replaceScreen(m_shell);
    }
    const QString key =
        match ? match->pageKey() : QStringLiteral("page-error:") + m_router->errorText();
    if (key != m_pageKey || !m_page) {
        m_pageKey = key;
        m_page = match ? m_factory.page(*match, m_shell) : errorScreen(m_shell);
        m_shell->setPage(m_page);
    }
}

QWidget* RouterView::errorScreen(QWidget* parent) {
    auto* screen = new RouteErrorScreen(m_router->errorText(), m_router->homeLocation(), parent);
    connect(screen, &RouteErrorScreen::navigate, this, [this](const QString& location) {
        if (m_router)
            m_router->go(location);
    });
    return screen;
}

} // namespace velmio
