/*
 * Installs the Ctrl+/ help action on a frame widget and lets any widget inside that frame trigger
 * it by its object name. The dialog is built at trigger time from the frame's actions.
 */
#include "screens/shortcuts/shortcut_help.h"

#include "screens/shortcuts/ime_composition.h"
#include "screens/shortcuts/shortcut_help_dialog.h"

#include <QAction>
#include <QWidget>

namespace velmio {

namespace {
const QString actionName = QStringLiteral("shortcutHelpAction");
}

void addShortcutHelp(QWidget* shell) {
    ImeComposition::install();
    auto* help = new QAction(QStringLiteral("キーボードショートカット"), shell);
    help->setObjectName(actionName);
    help->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    // The key works while the focus is anywhere inside shell.
    help->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QAction::triggered, shell, [shell, help] {
        // Ignored while an input method is composing, like the zoom keys.
        if (ImeComposition::active())
            return;
        // Its own entry included: every shortcut of the frame is in the list.
        auto* dialog = new ShortcutHelpDialog(shell->actions(), shell);
        // Deleted on close, so each trigger builds a fresh dialog from the current action list.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    shell->addAction(help);
}

void openShortcutHelp(QWidget* widget) {
    // Walks up from widget and triggers the first direct-child action with that name, so the
    // composition check still applies.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* help = w->findChild<QAction*>(actionName, Qt::FindDirectChildrenOnly)) {
            help->trigger();
            return;
        }
    }
}

} // namespace velmio
