#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The assignee (or creator) of a task.
struct TaskUser {
    QString name;
    std::optional<QString> avatarUrl;

    static TaskUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
