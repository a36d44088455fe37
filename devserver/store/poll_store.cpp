/*
 * Stores polls and their votes through the shared Sql helper. create writes the option list as one
 * compact JSON array text, and the private one() parses that text back, so both must keep the same
 * format. byId and ofMessage differ only in the WHERE clause they pass to one(). vote and tally
 * work on poll_votes rows, each keyed by poll id, user id and option index.
 */
#include "store/poll_store.h"

#include "store/sql.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmio::devserver {

qint64 PollStore::create(const PollRecord& poll) {
    // The options go into a single text column as a JSON array, e.g. ["Yes","No"], not as one row
    // per option.
    const QByteArray options =
        QJsonDocument(QJsonArray::fromStringList(poll.options)).toJson(QJsonDocument::Compact);
    // multiple is stored as 1 or 0, and an empty closesAt is stored as NULL, meaning the poll has
    // no closing time.
    return sql_.insert(QStringLiteral("INSERT INTO polls (message_id, question, options_json,"
                                      " multiple, closes_at) VALUES (?, ?, ?, ?, ?)"),
                       {poll.messageId, poll.question, QString::fromUtf8(options),
                        poll.multiple ? 1 : 0, nullIfEmpty(poll.closesAt)});
}

// `where` is pasted into the statement text and only `value` is bound, so it must be one of this
// class's fixed clauses with exactly one placeholder.
std::optional<PollRecord> PollStore::one(const QString& where, qint64 value) const {
    const auto row = sql_.one(QStringLiteral("SELECT id, message_id, question, options_json,"
                                             " multiple, closes_at FROM polls WHERE ") +
                                  where,
                              {value});
    if (!row)
        return std::nullopt;
    QStringList options;
    // Text that does not parse as a JSON array gives an empty array here, so the record comes back
    // with no options.
    for (const auto& option : QJsonDocument::fromJson(row->value(3).toString().toUtf8()).array())
        options.append(option.toString());
    return PollRecord{row->value(0).toLongLong(), row->value(1).toLongLong(),
                      row->value(2).toString(),   options,
                      row->value(4).toBool(),     row->value(5).toString()};
}

std::optional<PollRecord> PollStore::byId(qint64 id) const {
    return one(QStringLiteral("id = ?"), id);
}

std::optional<PollRecord> PollStore::ofMessage(qint64 messageId) const {
    return one(QStringLiteral("message_id = ?"), messageId);
}

void PollStore::vote(const PollRecord& poll, qint64 userId, int optionIndex) {
    // The exact vote is removed first. If a row went, the call was a second click on the same
    // option and ends there; e.g. voting option 2 twice leaves no vote for option 2.
    const QSqlQuery removed = sql_.exec(QStringLiteral("DELETE FROM poll_votes WHERE poll_id = ?"
                                                       " AND user_id = ? AND option_index = ?"),
                                        {poll.id, userId, optionIndex});
    if (removed.numRowsAffected() > 0)
        return;
    // For a single-choice poll, the user's other vote is cleared before the insert, so picking
    // option 1 after option 0 moves the vote instead of adding one.
    if (!poll.multiple) {
        sql_.exec(QStringLiteral("DELETE FROM poll_votes WHERE poll_id = ? AND user_id = ?"),
                  {poll.id, userId});
    }
    sql_.exec(QStringLiteral("INSERT INTO poll_votes (poll_id, user_id, option_index) VALUES (?, ?,"
                             " ?)"),
              {poll.id, userId, optionIndex});
}

QMap<int, QList<qint64>> PollStore::tally(qint64 pollId) const {
    // Rows are ordered by option index and then rowid, so each option's voters keep the order they
    // voted in; the QMap keys also come out in ascending index order.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT option_index, user_id FROM poll_votes WHERE"
                                           " poll_id = ? ORDER BY option_index, rowid"),
                            {pollId});
    QMap<int, QList<qint64>> result;
    while (q.next())
        result[q.value(0).toInt()].append(q.value(1).toLongLong());
    return result;
}

} // namespace velmio::devserver
