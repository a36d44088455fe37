/*
 * Builds the wide shell: the sidebar beside a page area whose column puts the connection line
 * above the routed page. Building it also creates a message notifier owned by the shell. After one
 * turn of the event loop, the shell asks the live service to reload both lists.
 */
#include "shell/home_shell_desktop.h"

#include "container/provider_container.h"
#include "providers/realtime_providers.h"
#include "routing/app_router.h"
#include "services/notifications/message_notifier.h"
#include "shell/connection_line.h"
#include "shell/sidebar/sidebar.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QHBoxLayout>
#include <QTimer>

namespace velmio {

HomeShellDesktop::HomeShellDesktop(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : ShellFrame(parent)
    , m_live(&container.read(liveSyncProvider))
    , m_sidebar(new Sidebar(container, router, this))
    , m_pageArea(new QWidget(this)) {
    setObjectName(QStringLiteral("HomeShellDesktop"));
    setAutoFillBackground(true);
    // The background is the theme's surface colour, painted because autofill is on.
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, appTheme().surface);
        setPalette(p);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new ConnectionLine(m_live, m_pageArea));
    layout->addWidget(m_pageArea, 1);
    // New messages of others raise desktop notifications while this shell is shown.
    QPointer<AppRouter> routerHandle(router);
    // The notifier reads the location through a guarded router and gets an empty string once the
    // router is gone. It is parented to this shell, so it is deleted with the shell.
    new MessageNotifier(
        container, [routerHandle] { return routerHandle ? routerHandle->location() : QString(); },
        m_live, this);
    // Both lists are fetched fresh whenever a desktop shell appears.
    QTimer::singleShot(0, this, [this] {
        // m_live is guarded, so a service deleted before this runs is skipped.
        if (m_live)
            m_live->reloadLists();
    });
}

void HomeShellDesktop::setPage(QWidget* page) {
    m_page = page;
    if (!page)
        return;
    // This shell never deletes a page; it only reparents and shows it.
    page->setParent(m_pageArea);
    m_pageArea->layout()->addWidget(page);
    page->show();
}

} // namespace velmio
