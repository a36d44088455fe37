#include "routing/screen_factory.h"

#include "providers/preference_providers.h"
#include "routing/app_router.h"
#include "screens/chat/chat_screen.h"
#include "screens/dms/dm_list_screen.h"
#include "screens/files/room_files_screen.h"
#include "screens/login/login_screen.h"
#include "screens/no_tenant_screen.h"
#include "screens/notification_settings/notification_settings_screen.h"
#include "screens/pins/pinned_screen.h"
#include "screens/room_create/room_create_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/search/search_screen.h"
#include "screens/shortcuts/shortcut_help.h"
#include "screens/shortcuts/zoom_shortcuts.h"
#include "screens/switcher/switcher_shortcuts.h"
#include "screens/tasks/task_list_screen.h"
#include "screens/tenant_select/tenant_select_screen.h"
#include "screens/version/version_check_screen.h"
#include "services/preferences/theme_service.h"
#include "shell/adaptive_home_shell.h"
#include "shell/home_shell.h"
#include "shell/home_shell_desktop.h"
#include "shell/narrow_layout.h"

#include <QAction>

namespace velmio {

namespace {

QWidget* shellPage(ProviderContainer& container, AppRouter* router, const RouteMatch& match,
                   QWidget* parent) {
    switch (match.id) {
    case RouteId::Rooms:
        return new RoomsScreen(container, router, parent);
    case RouteId::Dm:
        return new DmListScreen(container, router, parent);
    case RouteId::Chat:
        // One screen per room: the router keeps it while the room stays open.
        return new ChatScreen(container, router, match.roomId.value_or(0), match.messageId, parent);
    case RouteId::RoomCreate:
        return new RoomCreateScreen(container, router, parent);
    case RouteId::Pinned:
        return new PinnedScreen(container, router, match.roomId.value_or(0), parent);
    case RouteId::Tasks:
        return new TaskListScreen(container, router, match.roomId.value_or(0), parent);
    case RouteId::Files:
        return new RoomFilesScreen(container, router, match.roomId.value_or(0), parent);
    case RouteId::Search:
        return new SearchScreen(container, router, parent);
    case RouteId::Settings:
        return new NotificationSettingsScreen(container, parent);
    case RouteId::Version:
        return new VersionCheckScreen(container, parent);
    default:
        return nullptr;
    }
}

// Ctrl+F anywhere in the signed-in frame opens the search and puts the cursor in its field.
void addSearchShortcut(QWidget* shell, AppRouter* router) {
    // An action rather than a bare shortcut, so that the shortcut help lists and runs it.
    auto* find = new QAction(QStringLiteral("メッセージを検索"), shell);
    find->setObjectName(QStringLiteral("searchAction"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    shell->addAction(find);
    QObject::connect(find, &QAction::triggered, shell, [shell, router] {
        if (router)
            router->go(QStringLiteral("/search"));
        if (auto* search = shell->findChild<SearchScreen*>())
            search->focusQuery();
    });
}

} // namespace

RouterView::Factory makeScreenFactory(ProviderContainer& container, AppRouter* router) {
    RouterView::Factory factory;
    factory.page = [&container, router](const RouteMatch& match, QWidget* parent) -> QWidget* {
        switch (match.id) {
        case RouteId::Login:
            return new LoginScreen(container, parent);
        case RouteId::Tenants:
            return new TenantSelectScreen(container, router, parent);
        case RouteId::NoTenant:
            return new NoTenantScreen(parent);
        default:
            return shellPage(container, router, match, parent);
        }
    };
    factory.shell = [&container, router](QWidget* parent) -> ShellFrame* {
        auto* shell = new AdaptiveHomeShell(
            [&container, router](QWidget* p) -> ShellFrame* {
                return new HomeShellDesktop(container, router, p);
            },
            [&container, router](QWidget* p) -> ShellFrame* {
                return new HomeShell(container, router, p);
            },
            parent, container.read(narrowLayoutProvider));
        addSearchShortcut(shell, router);
        addSwitcherShortcuts(shell, container, router);
        addZoomShortcuts(shell, container.read(themeServiceProvider));
        addShortcutHelp(shell);
        return shell;
    };
    return factory;
}

} // namespace velmio
