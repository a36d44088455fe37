/*
 * Keeps one process-wide notifier and connects callbacks to its changed signal; each connection
 * ends when its context object is destroyed, and followTheme also runs the callback once at once.
 */
#include "theme/theme_notifier.h"

namespace velmio {

ThemeNotifier& ThemeNotifier::instance() {
    static ThemeNotifier notifier;
    return notifier;
}

void onThemeChanged(QObject* context, std::function<void()> apply) {
    QObject::connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, context,
                     std::move(apply));
}

void followTheme(QObject* context, const std::function<void()>& apply) {
    apply();
    onThemeChanged(context, apply);
}

} // namespace velmio
