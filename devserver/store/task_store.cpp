/*
 * Keeps tasks in the tasks table. Optional ids are written as NULL when zero and read back as 0
 * through coalesce, and optional text is written as NULL when empty. byId and ofRoom both use
 * list(), which adds its own WHERE and ORDER tail to one shared SELECT.
 */
#include "store/task_store.h"

#include "store/sql.h"

namespace velmio::devserver {

qint64 TaskStore::create(const TaskRecord& t) {
    // A messageId or assigneeId of 0 means none and is stored as NULL, as are an empty body and an
    // empty due time.
    return sql_.insert(QStringLiteral("INSERT INTO tasks (room_id, message_id, title, body,"
                                      " assignee_id, creator_id, due_at, status, created_at)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {t.roomId, nullIfZero(t.messageId), t.title, nullIfEmpty(t.body),
                        nullIfZero(t.assigneeId), t.creatorId, nullIfEmpty(t.dueAt), t.status,
                        t.createdAt});
}

// `tail` is pasted into the text and `values` are bound to its placeholders. The selected columns
// follow TaskRecord's field order, which the aggregate initialisation below depends on.
QList<TaskRecord> TaskStore::list(const QString& tail, const QVariantList& values) const {
    // coalesce turns NULL ids back into 0, the reverse of nullIfZero in create.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT id, room_id, coalesce(message_id, 0), title,"
                                           " body, coalesce(assignee_id, 0), creator_id, due_at,"
                                           " status, completed_at, created_at FROM tasks ") +
                                tail,
                            values);
    QList<TaskRecord> result;
    while (q.next()) {
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toLongLong(),
                       q.value(6).toLongLong(), q.value(7).toString(), q.value(8).toString(),
                       q.value(9).toString(), q.value(10).toString()});
    }
    return result;
}

std::optional<TaskRecord> TaskStore::byId(qint64 id) const {
    const auto found = list(QStringLiteral("WHERE id = ?"), {id});
    // An id with no row gives an empty list and so nullopt.
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<TaskRecord> TaskStore::ofRoom(qint64 roomId, const QString& status) const {
    // due_at IS NULL is 0 for tasks with a due time, so dated tasks come first, earliest due
    // first, and undated tasks follow. id breaks ties.
    const QString order = QStringLiteral(" ORDER BY due_at IS NULL, due_at, id");
    if (status.isEmpty())
        return list(QStringLiteral("WHERE room_id = ?") + order, {roomId});
    return list(QStringLiteral("WHERE room_id = ? AND status = ?") + order, {roomId, status});
}

void TaskStore::setStatus(qint64 id, const QString& status, const QString& completedAt) {
    // An empty completedAt stores NULL, which clears a completion time set before.
    sql_.exec(QStringLiteral("UPDATE tasks SET status = ?, completed_at = ? WHERE id = ?"),
              {status, nullIfEmpty(completedAt), id});
}

} // namespace velmio::devserver
