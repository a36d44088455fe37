/*
 * Tracks whether the user is idle. A single-shot timer set to the idle delay turns the flag to
 * true when it fires. Counted input, or a return to the foreground, turns it back to false and
 * restarts the timer. start feeds the GUI application's state changes through lifecycleStateFrom
 * into didChangeAppLifecycleState, and watchInput routes input events to recordActivity through
 * the event filter. m_active decides whether input counts at all, while the timer keeps running.
 * set emits idleChanged only when the value really changes.
 */
#include "services/presence/idle_detector.h"

#include <QEvent>
#include <QGuiApplication>

namespace velmio {

AppLifecycleState lifecycleStateFrom(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    // Reached only for a value outside the four listed enumerators; it maps to Inactive, which
    // leaves the idle state untouched.
    return AppLifecycleState::Inactive;
}

IdleDetector::IdleDetector(std::chrono::milliseconds idleAfter, QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(idleAfter);
    connect(&m_timer, &QTimer::timeout, this, [this] { set(true); });
}

void IdleDetector::start() {
    // The m_observing guard stops a second start from connecting the state signal again, which
    // would deliver each change twice; the timer is still restarted on every call.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        app && !m_observing) {
        m_observing = true;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    didChangeAppLifecycleState(lifecycleStateFrom(state));
                });
    }
    restartTimer();
}

void IdleDetector::recordActivity() {
    // While hidden, paused or detached, input neither clears idle nor resets the timer.
    if (!m_active)
        return;
    set(false);
    restartTimer();
}

void IdleDetector::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::Resumed:
        // Coming back to the front counts as activity, even without input.
        m_active = true;
        set(false);
        restartTimer();
        break;
    // Inactive changes nothing: m_active keeps its previous value and the timer keeps running.
    case AppLifecycleState::Inactive:
        break;
    case AppLifecycleState::Hidden:
    case AppLifecycleState::Paused:
    case AppLifecycleState::Detached:
        m_active = false;
        break;
    }
}

void IdleDetector::dispose() {
    if (auto* app = QCoreApplication::instance()) {
        // Drops every connection from the application to this object, including the state-change
        // lambda, and removes the filter in case watchInput was given the application object.
        QObject::disconnect(app, nullptr, this, nullptr);
        app->removeEventFilter(this);
    }
    m_observing = false;
    m_timer.stop();
}

void IdleDetector::watchInput(QObject* target) {
    target->installEventFilter(this);
}

bool IdleDetector::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
        recordActivity();
        break;
    default:
        break;
    }
    // The filter only observes; events always continue to their target.
    return QObject::eventFilter(watched, event);
}

void IdleDetector::restartTimer() {
    m_timer.start();
}

void IdleDetector::set(bool value) {
    // Repeated values are dropped, so listeners see only real transitions.
    if (value == m_idle)
        return;
    m_idle = value;
    Q_EMIT idleChanged(value);
}

} // namespace velmio
