/*
 * Adds three zoom actions to a frame widget, each calling one ThemeService step unless an input
 * method is composing. Their object names and texts are what the shortcut help lists.
 */
#include "screens/shortcuts/zoom_shortcuts.h"

#include "screens/shortcuts/ime_composition.h"
#include "services/preferences/theme_service.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace velmio {

namespace {

void addAction(QWidget* shell, const QString& name, const QString& text,
               const QList<QKeySequence>& keys, ThemeService& theme, void (ThemeService::*step)()) {
    auto* action = new QAction(text, shell);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // theme is the context object: Qt drops the connection when the service is destroyed, so the
    // captured reference is never used after that.
    QObject::connect(action, &QAction::triggered, &theme, [&theme, step] {
        if (!ImeComposition::active())
            (theme.*step)();
    });
    shell->addAction(action);
}

} // namespace

void addZoomShortcuts(QWidget* shell, ThemeService& theme) {
    ImeComposition::install();
    addAction(shell, QStringLiteral("zoomInAction"), QStringLiteral("文字を大きく"),
              {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
              theme, &ThemeService::zoomIn);
    addAction(shell, QStringLiteral("zoomOutAction"), QStringLiteral("文字を小さく"),
              {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, theme, &ThemeService::zoomOut);
    addAction(shell, QStringLiteral("zoomResetAction"), QStringLiteral("文字の大きさを元に戻す"),
              {QKeySequence(Qt::CTRL | Qt::Key_0)}, theme, &ThemeService::resetZoom);
}

} // namespace velmio
