#pragma once

#include <QFrame>
#include <QPointer>

#include <chrono>
#include <functional>

class QTimer;

namespace velmio {

// The transient notice at the bottom of the window (a snack bar). One at a time:
// a new notice replaces the one shown. A notice with an action stays until the action is
// used or the notice is dismissed with its close button; one without goes after `duration`.
class Toast : public QFrame {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> onPressed;
    };

    // Shows `text` over the window that holds `anchor`.
    static Toast* show(QWidget* anchor, const QString& text,
                       std::chrono::milliseconds duration = std::chrono::seconds(4),
                       std::optional<Action> action = std::nullopt);

    // The notice currently shown over the window of `anchor`, if any.
    static Toast* current(QWidget* anchor);
    QString text() const;
    bool closesByItself() const { return m_timed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, const QString& text, std::optional<Action> action);
    void addActionButtons(const Action& action);
    void place();

    bool m_timed = true;
};

} // namespace velmio
