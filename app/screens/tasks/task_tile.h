#pragma once

#include "models/chat_task.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace velmio {

// One task as a card: a status button (a green check when done, an empty circle when open),
// the title (struck through when done) and a line with the assignee and the due time, red
// while the task is overdue.
class TaskTile : public QFrame {
    Q_OBJECT
public:
    explicit TaskTile(ChatTask task, QWidget* parent = nullptr);

    const ChatTask& task() const { return m_task; }
    QToolButton* statusButton() const { return m_status; }
    QLabel* titleLabel() const { return m_title; }
    // None when the task has no due time.
    QLabel* dueLabel() const { return m_due; }

Q_SIGNALS:
    void toggleRequested(const ChatTask& task);

private:
    ChatTask m_task;
    QToolButton* m_status = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_due = nullptr;
};

} // namespace velmio
