/*
 * Keeps each user's emoji reactions on messages in the reactions table. toggle adds a reaction or
 * takes it back, and summary groups the reactions of one message by emoji.
 */
#include "store/reaction_store.h"

#include "store/sql.h"

namespace velmio::devserver {

void ReactionStore::toggle(qint64 messageId, qint64 userId, const QString& emoji,
                           const QString& now) {
    // The delete decides the toggle: if a row was removed, the reaction existed and is now gone;
    // otherwise the insert below adds it with the given time.
    const QSqlQuery removed = sql_.exec(QStringLiteral("DELETE FROM reactions WHERE message_id = ?"
                                                       " AND user_id = ? AND emoji = ?"),
                                        {messageId, userId, emoji});
    if (removed.numRowsAffected() > 0)
        return;
    sql_.exec(QStringLiteral("INSERT INTO reactions (message_id, user_id, emoji, created_at)"
                             " VALUES (?, ?, ?, ?)"),
              {messageId, userId, emoji, now});
}

QList<ReactionSummaryRecord> ReactionStore::summary(qint64 messageId) const {
    // The subquery sorts every row by the smallest rowid of its emoji on this message. All rows of
    // one emoji therefore come together, the groups follow first use, and users within a group
    // follow reaction order.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT emoji, user_id FROM reactions WHERE message_id"
                                           " = ? ORDER BY (SELECT min(r2.rowid) FROM reactions r2"
                                           " WHERE r2.message_id = reactions.message_id AND"
                                           " r2.emoji = reactions.emoji), rowid"),
                            {messageId});
    QList<ReactionSummaryRecord> result;
    while (q.next()) {
        const QString emoji = q.value(0).toString();
        // This depends on the grouping above: a new entry starts only when the emoji differs from
        // the previous row. Rows a, a, b give two entries, with two users and then one.
        if (result.isEmpty() || result.last().emoji != emoji)
            result.append({emoji, {}});
        result.last().userIds.append(q.value(1).toLongLong());
    }
    return result;
}

} // namespace velmio::devserver
