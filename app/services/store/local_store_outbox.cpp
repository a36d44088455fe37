// The local store's outbox table: messages written while the server could not take them.
#include "services/store/local_store.h"

#include "core/log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace velmio {

namespace {

constexpr LogTag log("[Store]");

// Reads the columns by position, in the order `outbox` selects them. A NULL quoted_id or error
// leaves the optional empty.
OutboxEntry entryAt(const QSqlQuery& query) {
    OutboxEntry entry;
    entry.localId = query.value(0).toLongLong();
    entry.roomId = query.value(1).toLongLong();
    entry.body = query.value(2).toString();
    if (!query.value(3).isNull())
        entry.quotedId = query.value(3).toLongLong();
    entry.writtenAt = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong(), Qt::UTC);
    entry.attempted = query.value(5).toBool();
    if (!query.value(6).isNull())
        entry.error = query.value(6).toString();
    return entry;
}

} // namespace

QList<OutboxEntry> LocalStore::outbox(const StoreKey& key) {
    QList<OutboxEntry> entries;
    if (!use(key))
        return entries;
    QSqlQuery query(m_database.db());
    // Ordered by local_id, which is the outbox's writing order.
    if (!query.exec(QStringLiteral("SELECT local_id, room_id, body, quoted_id, written_at,"
                                   " attempted, error FROM outbox ORDER BY local_id"))) {
        log(QStringLiteral("outbox unreadable: ") + query.lastError().text());
        return entries;
    }
    while (query.next()) {
        // Rows whose room_id is not positive are left out of the list.
        if (query.value(1).toLongLong() > 0)
            entries << entryAt(query);
    }
    return entries;
}

bool LocalStore::saveOutboxEntry(const StoreKey& key, const OutboxEntry& entry) {
    if (!use(key))
        return false;
    QSqlQuery query(m_database.db());
    // `INSERT OR REPLACE` lets a second save of the same entry overwrite the row it conflicts with
    // instead of failing.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO outbox (local_id, room_id, body,"
                                 " quoted_id, written_at, attempted, error)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(entry.localId);
    query.addBindValue(entry.roomId);
    query.addBindValue(entry.body);
    // An empty optional binds as NULL, which `entryAt` reads back as empty.
    query.addBindValue(entry.quotedId ? QVariant(*entry.quotedId) : QVariant());
    // Stored as milliseconds since the epoch, which `entryAt` converts back as UTC.
    query.addBindValue(entry.writtenAt.toMSecsSinceEpoch());
    query.addBindValue(entry.attempted);
    query.addBindValue(entry.error ? QVariant(*entry.error) : QVariant());
    if (query.exec())
        return true;
    // The failure is logged and reported, so `Outbox` can keep the entry in memory instead.
    log(QStringLiteral("outbox write failed: ") + query.lastError().text());
    return false;
}

void LocalStore::removeOutboxEntry(const StoreKey& key, qint64 localId) {
    if (!use(key))
        return;
    QSqlQuery query(m_database.db());
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE local_id = ?"));
    query.addBindValue(localId);
    // A failed delete is only logged; the caller gets no result.
    if (!query.exec())
        log(QStringLiteral("outbox write failed: ") + query.lastError().text());
}

} // namespace velmio
