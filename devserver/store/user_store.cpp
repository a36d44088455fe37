/*
 * Keeps people and bots in one users table. createBot writes no email or password hash and sets
 * is_bot, and passwordHash filters bots out. byId and byEmail share one column list and one row
 * reader.
 */
#include "store/user_store.h"

#include "store/sql.h"

namespace velmio::devserver {

namespace {

// read takes these columns by position, so adding or moving one here means changing read and the
// UserRecord field order together.
const QString columns = QStringLiteral("id, email, name, is_bot, dnd_until, avatar");

UserRecord read(const QSqlRecord& row) {
    return UserRecord{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                      row.value(3).toBool(),     row.value(4).toString(), row.value(5).toString()};
}

} // namespace

qint64 UserStore::create(const QString& email, const QString& name, const QString& passwordHash,
                         const QString& now) {
    return sql_.insert(QStringLiteral("INSERT INTO users (email, name, password_hash, created_at)"
                                      " VALUES (?, ?, ?, ?)"),
                       {email, name, passwordHash, now});
}

qint64 UserStore::createBot(const QString& name, const QString& now) {
    return sql_.insert(
        QStringLiteral("INSERT INTO users (name, is_bot, created_at) VALUES (?, 1, ?)"),
        {name, now});
}

void UserStore::rename(qint64 userId, const QString& name) {
    sql_.exec(QStringLiteral("UPDATE users SET name = ? WHERE id = ?"), {name, userId});
}

std::optional<UserRecord> UserStore::byId(qint64 id) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(columns), {id});
    return row ? std::optional(read(*row)) : std::nullopt;
}

std::optional<UserRecord> UserStore::byEmail(const QString& email) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT %1 FROM users WHERE email = ?").arg(columns), {email});
    return row ? std::optional(read(*row)) : std::nullopt;
}

// Rows with is_bot set never match. The result is converted with toString, so a NULL column reads
// as empty.
QString UserStore::passwordHash(const QString& email) const {
    return sql_
        .scalar(QStringLiteral("SELECT password_hash FROM users WHERE email = ? AND is_bot = 0"),
                {email})
        .toString();
}

// byId and byEmail read the column back through toString, so a cleared value and an empty string
// look the same in UserRecord.
void UserStore::setDndUntil(qint64 userId, const QString& until) {
    sql_.exec(QStringLiteral("UPDATE users SET dnd_until = ? WHERE id = ?"),
              {nullIfEmpty(until), userId});
}

void UserStore::setAvatar(qint64 userId, const QString& kind) {
    sql_.exec(QStringLiteral("UPDATE users SET avatar = ? WHERE id = ?"),
              {nullIfEmpty(kind), userId});
}

} // namespace velmio::devserver
