#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace velmio {

// The application's life-cycle as the idle rule sees it.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

AppLifecycleState lifecycleStateFrom(Qt::ApplicationState state);

// Decides locally whether the user is away: idle after a stretch without input in the
// program. Input counts only while the program is in front; the timer keeps running while
// it is hidden, so a hidden program still becomes idle.
class IdleDetector : public QObject {
    Q_OBJECT

public:
    explicit IdleDetector(std::chrono::milliseconds idleAfter = std::chrono::minutes(10),
                          QObject* parent = nullptr);

    bool idle() const { return m_idle; }
    bool isActive() const { return m_active; }

    // Observes the application state (when there is a GUI application) and starts timing.
    void start();
    void recordActivity();
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Stops observing and timing; `idle` keeps its last value.
    void dispose();

    // Records pointer presses, moves, wheel and key events that reach `target` (usually
    // the application object, so every window of the program counts).
    void watchInput(QObject* target);

Q_SIGNALS:
    void idleChanged(bool idle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restartTimer();
    void set(bool value);

    QTimer m_timer;
    bool m_idle = false;
    bool m_active = true;
    bool m_observing = false;
};

} // namespace velmio
