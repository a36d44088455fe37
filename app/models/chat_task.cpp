/*
 * Reads a task object from the server and writes it back in camelCase with a derived isDone. The
 * id is strict, title and status fall back when absent or null, and the assignee is parsed under
 * its key so its errors name "assignee".
 */
#include "models/chat_task.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Absent or null gives none, any other non-object throws, and a failure inside TaskUser::fromJson
// is prefixed with the key.
std::optional<TaskUser> taskUserAt(const QJsonObject& json, QLatin1String key) {
    const auto user = fields::optionalObject(json, key);
    if (!user)
        return std::nullopt;
    return fields::within(key, [&] { return TaskUser::fromJson(*user); });
}

} // namespace

bool ChatTask::isDone() const {
    return status == u"done";
}

ChatTask ChatTask::fromJson(const QJsonObject& json) {
    ChatTask task;
    task.id = fields::requireInt(json, "id"_L1);
    task.title = fields::textOr(json, "title"_L1, {});
    task.assignee = taskUserAt(json, "assignee"_L1);
    task.dueAt = parseDateTime(json.value("due_at"_L1));
    // Any other status text is kept as sent, so isDone matches only exactly "done".
    task.status = fields::textOr(json, "status"_L1, u"open"_s);
    // Read for their checks only: the list does not show them.
    fields::checkText(json, "body"_L1);
    // The result is dropped; the call only makes a malformed creator fail the whole task.
    taskUserAt(json, "creator"_L1);
    return task;
}

QJsonObject ChatTask::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"title"_L1, title},
        {"assignee"_L1, fields::toJson(assignee)},
        {"dueAt"_L1, fields::toJson(dueAt)},
        {"status"_L1, status},
        {"isDone"_L1, isDone()},
    };
}

} // namespace velmio
