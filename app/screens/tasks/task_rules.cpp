/*
 * Rules for task dates: whether a task is overdue, and which dates a due time may fall on.
 */
#include "screens/tasks/task_rules.h"

namespace velmio {

bool isOverdue(const ChatTask& task, const QDateTime& now) {
    return !task.isDone() && task.dueAt && *task.dueAt < now;
}

DueDateRange DueDateRange::around(const QDateTime& now) {
    return {now.addDays(-1).date(), now.addDays(1825).date()};
}

} // namespace velmio
