#include "routing/screen_factory.h"

#include "screens/chat/chat_screen.h"
#include "screens/dms/dm_list_screen.h"
#include "screens/login/login_screen.h"
#include "screens/no_tenant_screen.h"
#include "screens/placeholder_screen.h"
#include "screens/room_create/room_create_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/tenant_select/tenant_select_screen.h"
#include "screens/version/version_check_screen.h"
#include "shell/adaptive_home_shell.h"
#include "shell/home_shell.h"
#include "shell/home_shell_desktop.h"
#include "shell/narrow_layout.h"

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
        return new PlaceholderScreen(QStringLiteral("ピン留め"), parent);
    case RouteId::Tasks:
        return new PlaceholderScreen(QStringLiteral("タスク"), parent);
    case RouteId::Files:
        return new PlaceholderScreen(QStringLiteral("ファイル"), parent);
    case RouteId::Search:
        return new PlaceholderScreen(QStringLiteral("メッセージを検索"), parent);
    case RouteId::Settings:
        return new PlaceholderScreen(QStringLiteral("通知設定"), parent);
    case RouteId::Version:
        return new VersionCheckScreen(container, parent);
    default:
        return nullptr;
    }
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
        return new AdaptiveHomeShell(
            [&container, router](QWidget* p) -> ShellFrame* {
                return new HomeShellDesktop(container, router, p);
            },
            [&container, router](QWidget* p) -> ShellFrame* {
                return new HomeShell(container, router, p);
            },
            parent, container.read(narrowLayoutProvider));
    };
    return factory;
}

} // namespace velmio
