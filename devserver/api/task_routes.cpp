/*
 * Lists, creates and updates tasks under tenant routes. Each handler checks access::room for the
 * room involved before it reads the body, then reads or writes context_.stores.tasks. json()
 * shapes every task reply, turning zero ids and empty texts into nulls and people into userRef
 * objects, and checkedStatus keeps status to the two values in statuses.
 */
#include "api/task_routes.h"

#include "api/api_context.h"
#include "api/json_compact.h"
#include "api/json_fields.h"
#include "api/room_views.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonArray>

#include <QDateTime>

namespace velmio::devserver {

namespace {

const QStringList statuses = {QStringLiteral("open"), QStringLiteral("done")};

// Anything outside statuses, such as "closed" or "Done", is refused as unprocessable.
QString checkedStatus(const QString& status) {
    if (!statuses.contains(status))
        throw HttpError::unprocessable(QStringLiteral("status は open か done です。"));
    return status;
}

} // namespace

void TaskRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms/{roomId:int}/tasks"),
                 [this](R& r, const C& c) { return list(r, c); });
    table.tenant(QStringLiteral("POST"), QStringLiteral("/rooms/{roomId:int}/tasks"),
                 [this](R& r, const C& c) { return create(r, c); });
    table.tenant(QStringLiteral("PATCH"), QStringLiteral("/tasks/{taskId:int}"),
                 [this](R& r, const C& c) { return update(r, c); });
}

QJsonObject TaskRoutes::json(const TaskRecord& t) const {
    const RoomViews views(context_);
    const auto person = [&](qint64 id) {
        // An id of 0 means no person and gives null.
        return id == 0 ? QJsonValue() : QJsonValue(views.userRef(id));
    };
    const auto text = [](const QString& value) {
        return value.isEmpty() ? QJsonValue() : QJsonValue(value);
    };
    return withoutNulls(
        {{QStringLiteral("id"), t.id},
         {QStringLiteral("chat_room_id"), t.roomId},
         {QStringLiteral("message_id"), t.messageId == 0 ? QJsonValue() : QJsonValue(t.messageId)},
         {QStringLiteral("title"), t.title},
         {QStringLiteral("body"), text(t.body)},
         {QStringLiteral("assignee"), person(t.assigneeId)},
         {QStringLiteral("creator"), person(t.creatorId)},
         {QStringLiteral("due_at"), text(t.dueAt)},
         {QStringLiteral("status"), t.status},
         {QStringLiteral("completed_at"), text(t.completedAt)},
         {QStringLiteral("created_at"), t.createdAt}});
}

HttpReply TaskRoutes::list(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    // The task list's "全て" filter asks for "all": every status, as no filter does.
    QString status = request.queryValue(QStringLiteral("status"));
    if (status == QLatin1String("all"))
        status.clear();
    QJsonArray tasks;
    for (const TaskRecord& t : context_.stores.tasks.ofRoom(
             access.room.id, status.isEmpty() ? status : checkedStatus(status)))
        tasks.append(json(t));
    return HttpReply::json({{QStringLiteral("tasks"), tasks}});
}

HttpReply TaskRoutes::create(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const QJsonObject body = request.jsonBody();
    TaskRecord task;
    task.roomId = access.room.id;
    // title is required, up to 200 characters; body is optional, up to 5000, and stored empty when
    // absent.
    task.title = fields::requiredText(body, QStringLiteral("title"), 200);
    task.body = fields::optionalText(body, QStringLiteral("body"), 5000).value_or(QString());
    task.creatorId = caller.user.id;
    task.createdAt = context_.clock.nowText();
    // An empty due_at counts as none. A given value must parse as an ISO 8601 date-time
    // (milliseconds allowed) and is stored in Clock::format form rather than as sent.
    if (const auto due = fields::optionalText(body, QStringLiteral("due_at"), 40);
        due && !due->isEmpty()) {
        const QDateTime time = QDateTime::fromString(*due, Qt::ISODateWithMs);
        if (!time.isValid())
            throw HttpError::unprocessable(
                QStringLiteral("due_at は ISO 8601 の日時で指定してください。"));
        task.dueAt = Clock::format(time);
    }
    if (const auto assignee = fields::optionalId(body, QStringLiteral("assignee_id"))) {
        // The assignee must already be a member of the task's room; without assignee_id no
        // assignee is set here.
        if (!context_.stores.rooms.membership(access.room.id, *assignee))
            throw HttpError::unprocessable(
                QStringLiteral("assignee_id はルームのメンバーで指定してください。"));
        task.assigneeId = *assignee;
    }
    // The store's new id is copied back so the 201 reply shows it.
    task.id = context_.stores.tasks.create(task);
    return HttpReply::json({{QStringLiteral("task"), json(task)}}, 201);
}

HttpReply TaskRoutes::update(HttpRequest& request, const TenantCaller& caller) {
    auto task = context_.stores.tasks.byId(request.id(QStringLiteral("taskId")));
    if (!task)
        throw HttpError::notFound(QStringLiteral("タスクが見つかりません。"));
    // The caller must be able to reach the task's room, so a task id from a room they can't enter
    // fails here, before the body is read.
    access::room(context_, caller, task->roomId);
    const QString status =
        checkedStatus(fields::requiredText(request.jsonBody(), QStringLiteral("status"), 16));
    // Sending the current status writes nothing and keeps completed_at; done stamps the current
    // time and open clears it.
    if (status != task->status) {
        task->status = status;
        task->completedAt = status == QLatin1String("done") ? context_.clock.nowText() : QString();
        context_.stores.tasks.setStatus(task->id, task->status, task->completedAt);
    }
    return HttpReply::json({{QStringLiteral("task"), json(*task)}});
}

} // namespace velmio::devserver
