#include "routing/router_view.h"

#include "routing/app_router.h"
#include "routing/shell_frame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

namespace {

QWidget* errorScreen(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("routeErrorScreen"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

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
    if (m_screen)
        m_screen->deleteLater();
    m_screen = screen;
    if (screen) {
        layout()->addWidget(screen);
        screen->show();
    }
}

void RouterView::sync() {
    if (!m_router)
        return;
    const auto& match = m_router->match();
    if (!match) {
        m_shell = nullptr;
        m_page = nullptr;
        m_pageKey.clear();
        replaceScreen(errorScreen(m_router->errorText(), this));
        return;
    }
    if (!match->inShell()) {
        m_shell = nullptr;
        m_page = nullptr;
        m_pageKey.clear();
        replaceScreen(m_factory.page(*match, this));
        return;
    }
    if (!m_shell) {
        m_shell = m_factory.shell(this);
        m_pageKey.clear();
        replaceScreen(m_shell);
    }
    if (match->pageKey() != m_pageKey || !m_page) {
        m_pageKey = match->pageKey();
        m_page = m_factory.page(*match, m_shell);
        m_shell->setPage(m_page);
    }
}

} // namespace velmio
