/*
 * Tracks whether any widget holds an uncommitted input method preedit, through one
 * application-wide event filter. install creates the single watcher as a child of the application.
 * active reads its flag and is false before install or once the application is gone.
 */
#include "screens/shortcuts/ime_composition.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QPointer>

namespace velmio {

namespace {
QPointer<ImeComposition>& instance() {
    static QPointer<ImeComposition> watcher;
    return watcher;
}
} // namespace

void ImeComposition::install() {
    auto* app = QCoreApplication::instance();
    // A second call finds the watcher and returns, so at most one filter is installed.
    if (instance() || !app)
        return;
    instance() = new ImeComposition(app);
    app->installEventFilter(instance());
}

bool ImeComposition::active() {
    return instance() && instance()->m_composing;
}

bool ImeComposition::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    else if (event->type() == QEvent::FocusOut)
        m_composing = false; // a field that loses focus commits or drops its preedit
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace velmio
