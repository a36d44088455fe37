#pragma once

#include <QObject>

#include <functional>

namespace velmio {

// Tells whoever copied colours or sizes out of the theme that the theme in force changed
// (tone or zoom), so they take them again. Custom-painted views that read appTheme() at
// paint time only need to repaint; widgets with style sheets or palettes of their own
// re-apply them.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ThemeNotifier& instance();

    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// Calls `apply` after every change of the theme while `context` lives.
void onThemeChanged(QObject* context, std::function<void()> apply);

// Calls `apply` now and again after every change of the theme while `context` lives.
void followTheme(QObject* context, const std::function<void()>& apply);

} // namespace velmio
