/*
 * Adds the signed-in shell's room-switching keys as named actions on `shell`: one opens a
 * QuickSwitcher dialog over the known rooms, and four step to the neighbouring room or unread
 * room. Each action rebuilds the room order from the container's current sidebar data when it
 * fires. It then reads the current room from the router's location and navigates by pushing a
 * "/rooms/<id>" route. The router is held through a QPointer, so keys pressed after it is gone
 * neither find a current room nor navigate.
 */
#include "screens/switcher/switcher_shortcuts.h"

#include "container/provider_container.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "routing/route_match.h"
#include "screens/shortcuts/ime_composition.h"
#include "screens/switcher/quick_switcher.h"
#include "screens/switcher/room_navigation.h"
#include "shell/sidebar/sidebar_rules.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmio {

namespace {

// The lists as the sidebar already holds them: opening the switcher never waits on a request.
QList<Room> knownRooms(ProviderContainer& container) {
    // `find` only looks up an existing entry; a missing entry, or one without a value, gives an
    // empty list for that half of the order.
    auto listOf = [&container](const AsyncProvider<QList<Room>>& provider) {
        const auto* entry = provider.find(container);
        return entry ? entry->value().value().value_or(QList<Room>{}) : QList<Room>{};
    };
    // The adjacency helpers below step through this one combined list, so "next" means next in the
    // sidebar's order.
    return sidebar::sidebarOrder(listOf(roomsProvider), listOf(dmListProvider));
}

// With no router the choice is dropped silently.
void openRoom(AppRouter* router, qint64 roomId) {
    if (router)
        router->go(QStringLiteral("/rooms/") + QString::number(roomId));
}

std::optional<qint64> currentRoom(AppRouter* router) {
    return router ? extractRoomId(router->location()) : std::nullopt;
}

// WidgetWithChildrenShortcut makes the keys fire only while focus is inside `shell`. The trigger
// is ignored during an IME composition, so a key such as Alt+Up pressed mid-conversion runs no
// navigation.
void addAction(QWidget* shell, const QString& name, const QString& text, const QKeySequence& keys,
               std::function<void()> run) {
    auto* action = new QAction(text, shell);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // `shell` is the connection context, so the handler goes away with the shell that owns the
    // action.
    QObject::connect(action, &QAction::triggered, shell, [run = std::move(run)] {
        if (!ImeComposition::active())
            run();
    });
    // A QAction's shortcut is only live once the action is added to a widget; parenting alone is
    // not enough.
    shell->addAction(action);
}

} // namespace

void addSwitcherShortcuts(QWidget* shell, ProviderContainer& container, AppRouter* router) {
    // Runs before any action exists, so every later `ImeComposition::active()` check follows it.
    ImeComposition::install();
    // Captured by every handler instead of the raw pointer; it reads as null once the router is
    // destroyed.
    QPointer<AppRouter> guard(router);
    addAction(shell, QStringLiteral("quickSwitcherAction"), QStringLiteral("ルームを移動"),
              QKeySequence(Qt::CTRL | Qt::Key_K), [shell, &container, guard] {
                  // The list is snapshotted when the dialog opens and is not updated while it is
                  // shown.
                  auto* dialog = new QuickSwitcher(knownRooms(container), shell);
                  // The dialog is parented to the shell and freed when closed, so repeated Ctrl+K
                  // presses do not pile up hidden dialogs.
                  dialog->setAttribute(Qt::WA_DeleteOnClose);
                  QObject::connect(dialog, &QuickSwitcher::roomChosen, shell,
                                   [guard](qint64 id) { openRoom(guard, id); });
                  // open() shows it modal without a nested event loop, so the handler returns at
                  // once.
                  dialog->open();
              });
    // One row per stepping key: action name, label, keys, direction, and whether only unread rooms
    // count.
    struct Step {
        const char* name;
        const char* text;
        QKeySequence keys;
        switcher::Direction direction;
        bool unreadOnly;
    };
    using switcher::Direction;
    const Step steps[] = {
        {"previousRoomAction", "前のルーム", QKeySequence(Qt::ALT | Qt::Key_Up),
         Direction::Previous, false},
        {"nextRoomAction", "次のルーム", QKeySequence(Qt::ALT | Qt::Key_Down), Direction::Next,
         false},
        {"previousUnreadRoomAction", "前の未読ルーム",
         QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up), Direction::Previous, true},
        {"nextUnreadRoomAction", "次の未読ルーム", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down),
         Direction::Next, true},
    };
    for (const Step& step : steps) {
        // Names are ASCII and read as Latin-1; the Japanese labels need UTF-8 decoding.
        addAction(shell, QString::fromLatin1(step.name), QString::fromUtf8(step.text), step.keys,
                  [&container, guard, step] {
                      // Recomputed on each press so newly loaded rooms or changed unread state are
                      // taken into account.
                      const QList<Room> order = knownRooms(container);
                      const auto target =
                          step.unreadOnly
                              ? switcher::adjacentUnreadRoom(order, currentRoom(guard),
                                                             step.direction)
                              : switcher::adjacentRoom(order, currentRoom(guard), step.direction);
                      // When the helper reports no neighbour, the key does nothing.
                      if (target)
                          openRoom(guard, *target);
                  });
    }
}

} // namespace velmio
