#pragma once

#include "models/task_user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// A to-do item of a room as the task list shows it.
struct ChatTask {
    qint64 id = 0;
    QString title;
    std::optional<TaskUser> assignee;
    std::optional<QDateTime> dueAt;
    QString status; // "open" or "done"

    bool isDone() const;

    static ChatTask fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
