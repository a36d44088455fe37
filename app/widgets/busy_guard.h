#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmio {

// Shows a wait on screen for as long as it lives: the controls are disabled and the
// indicator shown, and both are restored when it ends (also when the wait fails).
// Widgets deleted meanwhile are skipped. Made on a coroutine's frame around a co_await.
class BusyGuard {
public:
    BusyGuard(const QList<QWidget*>& controls, QWidget* indicator);
    ~BusyGuard();

    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QList<QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_indicator;
};

} // namespace velmio
