/*
 * Declares the task row and the store that writes and reads it. In TaskRecord, zero ids and empty
 * strings stand for values stored as NULL.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct TaskRecord {
    qint64 id = 0;
    qint64 roomId = 0;
    qint64 messageId = 0;
    QString title;
    QString body;
    qint64 assigneeId = 0;
    qint64 creatorId = 0;
    QString dueAt;
    // create writes status as given, so a record built without setting it is stored as open.
    QString status = QStringLiteral("open");
    QString completedAt;
    QString createdAt;
};

class TaskStore {
public:
    explicit TaskStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const TaskRecord& task);
    std::optional<TaskRecord> byId(qint64 id) const;
    // Tasks of the room; every status when `status` is empty. Open ones by due time.
    QList<TaskRecord> ofRoom(qint64 roomId, const QString& status) const;
    void setStatus(qint64 id, const QString& status, const QString& completedAt);

private:
    QList<TaskRecord> list(const QString& tail, const QVariantList& values) const;
    Sql& sql_;
};

} // namespace velmio::devserver
