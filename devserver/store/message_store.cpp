/*
 * Maps the messages and link_previews tables to MessageRecord and LinkPreviewRecord. Every message
 * read goes through list, which puts the shared column list in front of a caller's WHERE/ORDER
 * tail; readMessage then builds a record from each row by column position. Writes bind values in
 * placeholder order and pass empty or zero fields through nullIfEmpty or nullIfZero. Search-index
 * upkeep happens in triggers made by the migrations, not here.
 */
#include "store/message_store.h"

#include "store/sql.h"
#include "store/tenant_store.h"

#include <algorithm>

namespace velmio::devserver {

namespace {

// These positions fix the indexes that readMessage reads, so a column that is added or moved must
// change in both places.
const QString columns = QStringLiteral("m.id, m.room_id, m.user_id, m.type, m.body,"
                                       " m.quoted_message_id, m.edited_at, m.pinned_at,"
                                       " m.pinned_by, m.created_at, m.updated_at");

MessageRecord readMessage(const QSqlQuery& q) {
    MessageRecord m;
    m.id = q.value(0).toLongLong();
    m.roomId = q.value(1).toLongLong();
    m.userId = q.value(2).toLongLong();
    m.type = q.value(3).toString();
    m.body = q.value(4).toString();
    // quoted_message_id and pinned_by are nullable; only a non-NULL value sets the optional.
    if (!q.value(5).isNull())
        m.quotedMessageId = q.value(5).toLongLong();
    m.editedAt = q.value(6).toString();
    m.pinnedAt = q.value(7).toString();
    if (!q.value(8).isNull())
        m.pinnedBy = q.value(8).toLongLong();
    m.createdAt = q.value(9).toString();
    m.updatedAt = q.value(10).toString();
    return m;
}

} // namespace

qint64 MessageStore::insert(const MessageRecord& m) {
    // An unset quotedMessageId is bound as a typed NULL, and updated_at starts equal to createdAt.
    return sql_.insert(
        QStringLiteral("INSERT INTO messages (room_id, user_id, type, body, quoted_message_id,"
                       " pinned_at, pinned_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?,"
                       " ?, ?)"),
        {m.roomId, m.userId, m.type, nullIfEmpty(m.body),
         m.quotedMessageId ? QVariant(*m.quotedMessageId) : QVariant(QMetaType::fromType<qint64>()),
         nullIfEmpty(m.pinnedAt), nullIfZero(m.pinnedBy.value_or(0)), m.createdAt, m.createdAt});
}

QList<MessageRecord> MessageStore::list(const QString& tail, const QVariantList& values) const {
    QSqlQuery q =
        sql_.exec(QStringLiteral("SELECT %1 FROM messages m %2").arg(columns, tail), values);
    QList<MessageRecord> result;
    while (q.next())
        result.append(readMessage(q));
    return result;
}

std::optional<MessageRecord> MessageStore::byId(qint64 id) const {
    const QList<MessageRecord> found = list(QStringLiteral("WHERE m.id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<MessageRecord> MessageStore::page(qint64 roomId, qint64 beforeId, int limit) const {
    // Takes the newest `limit` rows below beforeId and then reverses them. For example, with ids 1
    // to 10, beforeId 8 and limit 3, the query returns 7, 6, 5 and the result is 5, 6, 7.
    QList<MessageRecord> newestFirst =
        beforeId > 0 ? list(QStringLiteral("WHERE m.room_id = ? AND m.id < ? ORDER BY m.id DESC"
                                           " LIMIT ?"),
                            {roomId, beforeId, limit})
                     : list(QStringLiteral("WHERE m.room_id = ? ORDER BY m.id DESC LIMIT ?"),
                            {roomId, limit});
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

bool MessageStore::hasOlder(qint64 roomId, qint64 id) const {
    // Given the first id of a page, this tells whether an older page exists.
    return sql_
        .one(QStringLiteral("SELECT 1 FROM messages WHERE room_id = ? AND id < ? LIMIT 1"),
             {roomId, id})
        .has_value();
}

QList<MessageRecord> MessageStore::pinned(qint64 roomId) const {
    // Ties on pinned_at go to the higher id.
    return list(QStringLiteral("WHERE m.room_id = ? AND m.pinned_at IS NOT NULL ORDER BY"
                               " m.pinned_at DESC, m.id DESC"),
                {roomId});
}

QList<MessageRecord> MessageStore::search(qint64 tenantId, qint64 userId, const QString& text,
                                          int limit) const {
    // Joining room_members on the user limits results to rooms the user belongs to. userId binds
    // first because its placeholder comes before the tenant's.
    const QString scope = QStringLiteral(
        "JOIN rooms r ON r.id = m.room_id JOIN room_members rm ON rm.room_id = m.room_id AND"
        " rm.user_id = ? WHERE r.tenant_id = ?");
    // The trigram index needs three characters; shorter texts fall back to a plain scan.
    if (text.size() >= 3) {
        QString phrase = text;
        // Doubling the quotes and wrapping the text in quotes makes it one FTS5 phrase, so words
        // such as OR or NEAR are not read as operators: say "hi" becomes "say ""hi""".
        phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return list(scope + QStringLiteral(" AND m.id IN (SELECT rowid FROM messages_fts WHERE"
                                           " messages_fts MATCH ?) ORDER BY m.id DESC LIMIT ?"),
                    {userId, tenantId, QLatin1Char('"') + phrase + QLatin1Char('"'), limit});
    }
    // The pattern from likePattern is matched with backslash as its escape character.
    return list(scope + QStringLiteral(" AND m.body LIKE ? ESCAPE '\\' ORDER BY m.id DESC LIMIT ?"),
                {userId, tenantId, likePattern(text), limit});
}

void MessageStore::updateBody(qint64 id, const QString& body, const QString& now) {
    // Because only the body column changes, the update trigger re-indexes the message for search.
    sql_.exec(QStringLiteral("UPDATE messages SET body = ?, edited_at = ?, updated_at = ? WHERE"
                             " id = ?"),
              {body, now, now, id});
}

void MessageStore::setPin(qint64 id, const QString& pinnedAt, qint64 pinnedBy) {
    // pinned lists only rows whose pinned_at is not NULL.
    sql_.exec(QStringLiteral("UPDATE messages SET pinned_at = ?, pinned_by = ? WHERE id = ?"),
              {nullIfEmpty(pinnedAt), nullIfZero(pinnedBy), id});
}

void MessageStore::remove(qint64 id) {
    // With foreign keys on, this also deletes the message's link previews, attachments, reactions
    // and poll, and sets quotes of it and tasks that point at it to NULL. A trigger removes it
    // from the search index.
    sql_.exec(QStringLiteral("DELETE FROM messages WHERE id = ?"), {id});
}

void MessageStore::addLinkPreview(qint64 messageId, const LinkPreviewRecord& p) {
    sql_.exec(QStringLiteral("INSERT INTO link_previews (message_id, url, title, description,"
                             " image, site_name) VALUES (?, ?, ?, ?, ?, ?)"),
              {messageId, p.url, nullIfEmpty(p.title), nullIfEmpty(p.description),
               nullIfEmpty(p.image), nullIfEmpty(p.siteName)});
}

QList<LinkPreviewRecord> MessageStore::linkPreviews(qint64 messageId) const {
    // Ordered by id, so previews come back in the order they were added.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT url, title, description, image, site_name FROM"
                                           " link_previews WHERE message_id = ? ORDER BY id"),
                            {messageId});
    QList<LinkPreviewRecord> result;
    while (q.next()) {
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    }
    return result;
}

} // namespace velmio::devserver
