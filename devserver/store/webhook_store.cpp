/*
 * Stores webhooks for rooms. Every lookup goes through list, which starts from a fixed SELECT
 * joined to the creator's user row and appends the caller's WHERE and ORDER BY text.
 */
#include "store/webhook_store.h"

#include "store/sql.h"

namespace velmio::devserver {

// The argument's id, createdByName and lastUsedAt are not written, and the return value is
// whatever sql_.insert yields.
qint64 WebhookStore::create(const WebhookRecord& w) {
    return sql_.insert(QStringLiteral("INSERT INTO webhooks (room_id, name, secret, bot_user_id,"
                                      " created_by, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                       {w.roomId, w.name, w.secret, w.botUserId, w.createdBy, w.createdAt});
}

// tail is pasted after the join, and values bind its ? marks in order. Because the join is inner,
// a webhook whose created_by has no users row is returned by no lookup.
QList<WebhookRecord> WebhookStore::list(const QString& tail, const QVariantList& values) const {
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT w.id, w.room_id, w.name, w.secret,"
                                           " w.bot_user_id, w.created_by, u.name, w.last_used_at,"
                                           " w.created_at FROM webhooks w JOIN users u ON u.id ="
                                           " w.created_by ") +
                                tail,
                            values);
    QList<WebhookRecord> result;
    while (q.next()) {
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toLongLong(), q.value(5).toLongLong(),
                       q.value(6).toString(), q.value(7).toString(), q.value(8).toString()});
    }
    return result;
}

std::optional<WebhookRecord> WebhookStore::byId(qint64 id) const {
    // Only the first match is kept, and found is empty when the id does not exist.
    const auto found = list(QStringLiteral("WHERE w.id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

std::optional<WebhookRecord> WebhookStore::bySecret(const QString& secret) const {
    const auto found = list(QStringLiteral("WHERE w.secret = ?"), {secret});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<WebhookRecord> WebhookStore::ofRoom(qint64 roomId) const {
    // Ordering by id keeps the room's webhooks in a fixed order.
    return list(QStringLiteral("WHERE w.room_id = ? ORDER BY w.id"), {roomId});
}

void WebhookStore::markUsed(qint64 id, const QString& now) {
    sql_.exec(QStringLiteral("UPDATE webhooks SET last_used_at = ? WHERE id = ?"), {now, id});
}

void WebhookStore::remove(qint64 id) {
    sql_.exec(QStringLiteral("DELETE FROM webhooks WHERE id = ?"), {id});
}

} // namespace velmio::devserver
