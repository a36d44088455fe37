/*
 * An icon-only, auto-raised tool button drawn from a vector icon, whose tooltip and accessible
 * name both hold the action. The fixed-colour and theme-colour constructors both delegate to the
 * one taking a colour function.
 */
#include "widgets/icon_button.h"

#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QKeyEvent>

namespace velmio {

IconButton::IconButton(VectorIcon icon, const QColor& color, const QString& action, QWidget* parent)
    : IconButton(
          icon, [color] { return color; }, action, parent) {}

IconButton::IconButton(VectorIcon icon, ThemeColor role, const QString& action, QWidget* parent)
    : IconButton(
          icon, [role] { return appTheme().*role; }, action, parent) {}

IconButton::IconButton(VectorIcon icon, std::function<QColor()> color, const QString& action,
                       QWidget* parent)
    : QToolButton(parent) {
    // The icon and its size are both set from the theme's iconSize and the colour function inside
    // the callback given to followTheme.
    followTheme(this, [this, icon, color = std::move(color)] {
        const int size = appTheme().iconSize;
        setIcon(vectorIcon(icon, color(), size));
        setIconSize(QSize(size, size));
    });
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(action);
    setAccessibleName(action);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click the button, and key repeats are ignored, so holding the key down
    // clicks only once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace velmio
