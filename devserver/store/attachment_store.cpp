/*
 * Reads and writes rows of the attachments table through the shared Sql object. insert adds one
 * row, and every read goes through list, which appends a caller's WHERE/ORDER tail and its bound
 * values to one fixed SELECT and builds an AttachmentRecord from each row by column position.
 */
#include "store/attachment_store.h"

#include "store/sql.h"

namespace velmio::devserver {

qint64 AttachmentStore::insert(const AttachmentRecord& a, const QString& now) {
    // The values bind in the order of the column list, and created_at takes the caller's now
    // rather than a database default.
    return sql_.insert(QStringLiteral("INSERT INTO attachments (message_id, room_id, uploader_id,"
                                      " original_name, mime_type, size_bytes, stored_name,"
                                      " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {nullIfZero(a.messageId), a.roomId, a.uploaderId, a.originalName, a.mimeType,
                        a.sizeBytes, a.storedName, now});
}

QList<AttachmentRecord> AttachmentStore::list(const QString& tail,
                                              const QVariantList& values) const {
    // coalesce reads a NULL message_id as 0. The column order here must match the field order of
    // AttachmentRecord, because the brace initialiser below fills the fields by position.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT id, coalesce(message_id, 0), room_id,"
                                           " uploader_id, original_name, mime_type, size_bytes,"
                                           " stored_name FROM attachments ") +
                                tail,
                            values);
    QList<AttachmentRecord> result;
    while (q.next()) {
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       q.value(3).toLongLong(), q.value(4).toString(), q.value(5).toString(),
                       q.value(6).toLongLong(), q.value(7).toString()});
    }
    return result;
}

std::optional<AttachmentRecord> AttachmentStore::byId(qint64 id) const {
    const auto found = list(QStringLiteral("WHERE id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<AttachmentRecord> AttachmentStore::ofMessage(qint64 messageId) const {
    // Oldest first, in the order the attachments were added.
    return list(QStringLiteral("WHERE message_id = ? ORDER BY id"), {messageId});
}

QList<AttachmentRecord> AttachmentStore::ofRoom(qint64 roomId) const {
    // Newest first, unlike ofMessage.
    return list(QStringLiteral("WHERE room_id = ? ORDER BY id DESC"), {roomId});
}

void AttachmentStore::remove(qint64 id) {
    sql_.exec(QStringLiteral("DELETE FROM attachments WHERE id = ?"), {id});
}

} // namespace velmio::devserver
