/*
 * Data access for rooms and their members over the Sql helper. Room rows carry tenant, type and an
 * optional dm_key; findDm looks rooms up by that key and retireDm clears it. room_members holds
 * each user's role, notify level, favourite time, sort order and last read message id. The unread
 * counts compare message ids with that last read id. Member reads join users for name and email,
 * and go through memberColumns and readMember, whose column positions must agree.
 */
#include "store/room_store.h"

#include "store/sql.h"

namespace velmio::devserver {

namespace {

// Shared by membership and members. readMember reads these columns by position, so changing the
// order here means changing it there too.
const QString memberColumns = QStringLiteral(
    "rm.room_id, rm.user_id, u.name, u.email, rm.role, rm.notify_level, rm.favorited_at,"
    " rm.last_read_message_id, rm.sort_order");

// sortOrder stays nullopt when the column is NULL, which keeps "no own order" apart from an order
// of 0. A NULL favorited_at reads back as an empty string.
RoomMemberRecord readMember(const QSqlQuery& q) {
    RoomMemberRecord m{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                       q.value(3).toString(),   q.value(4).toString(),   q.value(5).toString(),
                       q.value(6).toString(),   q.value(7).toLongLong(), std::nullopt};
    if (!q.value(8).isNull())
        m.sortOrder = q.value(8).toLongLong();
    return m;
}

} // namespace

// Empty name, description and dmKey are stored as NULL. A room with a NULL dm_key is never matched
// by the dm_key = ? lookup in findDm.
qint64 RoomStore::create(const RoomRecord& room, const QString& dmKey) {
    return sql_.insert(QStringLiteral("INSERT INTO rooms (tenant_id, type, name, description,"
                                      " is_self_dm, dm_key, created_by, created_at) VALUES (?, ?,"
                                      " ?, ?, ?, ?, ?, ?)"),
                       {room.tenantId, room.type, nullIfEmpty(room.name),
                        nullIfEmpty(room.description), room.isSelfDm ? 1 : 0, nullIfEmpty(dmKey),
                        room.createdBy, room.createdAt});
}

// Passing an empty name or description clears that column to NULL rather than storing an empty
// string.
void RoomStore::update(qint64 roomId, const QString& name, const QString& description) {
    sql_.exec(QStringLiteral("UPDATE rooms SET name = ?, description = ? WHERE id = ?"),
              {nullIfEmpty(name), nullIfEmpty(description), roomId});
}

void RoomStore::remove(qint64 roomId) {
    sql_.exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {roomId});
}

// NULL name or description come back as empty strings. dm_key is not read, because RoomRecord has
// no field for it.
std::optional<RoomRecord> RoomStore::byId(qint64 roomId) const {
    const auto row = sql_.one(QStringLiteral("SELECT id, tenant_id, type, name, description,"
                                             " is_self_dm, created_by, created_at FROM rooms"
                                             " WHERE id = ?"),
                              {roomId});
    if (!row)
        return std::nullopt;
    return RoomRecord{row->value(0).toLongLong(), row->value(1).toLongLong(),
                      row->value(2).toString(),   row->value(3).toString(),
                      row->value(4).toString(),   row->value(5).toBool(),
                      row->value(6).toLongLong(), row->value(7).toString()};
}

// Gives nullopt when no room of the tenant has the key, and that includes DMs already retired.
std::optional<qint64> RoomStore::findDm(qint64 tenantId, const QString& dmKey) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT id FROM rooms WHERE tenant_id = ? AND dm_key = ?"),
                 {tenantId, dmKey});
    return row ? std::optional(row->value(0).toLongLong()) : std::nullopt;
}

// Clearing dm_key means findDm no longer returns this room for its key; the room and its messages
// stay.
void RoomStore::retireDm(qint64 roomId) {
    sql_.exec(QStringLiteral("UPDATE rooms SET dm_key = NULL WHERE id = ?"), {roomId});
}

// coalesce gives 0 for a room with no messages, so every later message counts as unread. In a room
// whose newest message id is 40, the newcomer's last read is 40 and message 41 is the first
// unread.
void RoomStore::addMember(qint64 roomId, qint64 userId, const QString& role, const QString& now) {
    // A newcomer starts with the history read, so old messages do not count as unread.
    sql_.exec(QStringLiteral("INSERT INTO room_members (room_id, user_id, role, joined_at,"
                             " last_read_message_id) VALUES (?, ?, ?, ?, (SELECT coalesce(max(id),"
                             " 0) FROM messages WHERE room_id = ?))"),
              {roomId, userId, role, now, roomId});
}

void RoomStore::removeMember(qint64 roomId, qint64 userId) {
    sql_.exec(QStringLiteral("DELETE FROM room_members WHERE room_id = ? AND user_id = ?"),
              {roomId, userId});
}

void RoomStore::setRole(qint64 roomId, qint64 userId, const QString& role) {
    sql_.exec(QStringLiteral("UPDATE room_members SET role = ? WHERE room_id = ? AND user_id = ?"),
              {role, roomId, userId});
}

// Because of the inner join, this gives nullopt both for a non-member and for a member whose users
// row is missing.
std::optional<RoomMemberRecord> RoomStore::membership(qint64 roomId, qint64 userId) const {
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT %1 FROM room_members rm JOIN users u ON u.id ="
                                           " rm.user_id WHERE rm.room_id = ? AND rm.user_id = ?")
                                .arg(memberColumns),
                            {roomId, userId});
    return q.next() ? std::optional(readMember(q)) : std::nullopt;
}

QList<RoomMemberRecord> RoomStore::members(qint64 roomId) const {
    // The CASE maps owner to 0, admin to 1 and any other role to 2. joined_at and then user_id
    // break ties, so the order is stable for equal join times.
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT %1 FROM room_members rm JOIN users u ON u.id ="
                                           " rm.user_id WHERE rm.room_id = ? ORDER BY CASE rm.role"
                                           " WHEN 'owner' THEN 0 WHEN 'admin' THEN 1 ELSE 2 END,"
                                           " rm.joined_at, rm.user_id")
                                .arg(memberColumns),
                            {roomId});
    QList<RoomMemberRecord> result;
    while (q.next())
        result.append(readMember(q));
    return result;
}

// Collects the first column of every row as ids, in the statement's own order.
QList<qint64> RoomStore::ids(const QString& statement, const QVariantList& values) const {
    QSqlQuery q = sql_.exec(statement, values);
    QList<qint64> result;
    while (q.next())
        result.append(q.value(0).toLongLong());
    return result;
}

QList<qint64> RoomStore::groupIdsFor(qint64 tenantId, qint64 userId) const {
    // favorited_at IS NULL is 0 for favourites, so they sort first. sort_order IS NULL then puts
    // rooms with an own order ahead of those without, in ascending order. After that the newest
    // message id comes, descending, where a room with no messages gives NULL and sorts after any
    // id. Room id breaks the remaining ties.
    return ids(QStringLiteral("SELECT r.id FROM rooms r JOIN room_members rm ON rm.room_id = r.id"
                              " WHERE r.tenant_id = ? AND rm.user_id = ? AND r.type = 'group'"
                              " ORDER BY rm.favorited_at IS NULL, rm.sort_order IS NULL,"
                              " rm.sort_order, (SELECT max(id) FROM messages WHERE room_id = r.id)"
                              " DESC, r.id"),
               {tenantId, userId});
}

QList<qint64> RoomStore::dmIdsFor(qint64 tenantId, qint64 userId) const {
    // type != 'group' takes both direct and group DMs. coalesce turns a DM with no messages into 0
    // so it sorts last, and among equal values the newer room id comes first.
    return ids(QStringLiteral("SELECT r.id FROM rooms r JOIN room_members rm ON rm.room_id = r.id"
                              " WHERE r.tenant_id = ? AND rm.user_id = ? AND r.type != 'group'"
                              " ORDER BY coalesce((SELECT max(id) FROM messages WHERE room_id ="
                              " r.id), 0) DESC, r.id DESC"),
               {tenantId, userId});
}

// An empty `at` stores NULL, which takes the room out of the favourites that lead groupIdsFor.
void RoomStore::setFavoritedAt(qint64 roomId, qint64 userId, const QString& at) {
    sql_.exec(QStringLiteral("UPDATE room_members SET favorited_at = ? WHERE room_id = ? AND"
                             " user_id = ?"),
              {nullIfEmpty(at), roomId, userId});
}

void RoomStore::setNotifyLevel(qint64 roomId, qint64 userId, const QString& level) {
    sql_.exec(QStringLiteral("UPDATE room_members SET notify_level = ? WHERE room_id = ? AND"
                             " user_id = ?"),
              {level, roomId, userId});
}

void RoomStore::setSortOrder(qint64 roomId, qint64 userId, qint64 order) {
    sql_.exec(QStringLiteral("UPDATE room_members SET sort_order = ? WHERE room_id = ? AND"
                             " user_id = ?"),
              {order, roomId, userId});
}

// The id is written as given, so a smaller id than before makes older messages count as unread
// again.
void RoomStore::setLastRead(qint64 roomId, qint64 userId, qint64 messageId) {
    sql_.exec(QStringLiteral("UPDATE room_members SET last_read_message_id = ? WHERE room_id = ?"
                             " AND user_id = ?"),
              {messageId, roomId, userId});
}

qint64 RoomStore::unreadCount(qint64 roomId, qint64 userId) const {
    // Counts messages above the member's last read id that others wrote. With last read 40,
    // messages 41 and 42 from others and 43 from the user give 2. A non-member has no join row and
    // gets 0.
    return sql_
        .scalar(QStringLiteral("SELECT count(*) FROM messages m JOIN room_members rm ON"
                               " rm.room_id = m.room_id AND rm.user_id = ? WHERE m.room_id = ?"
                               " AND m.id > rm.last_read_message_id AND m.user_id != ?"),
                {userId, roomId, userId})
        .toLongLong();
}

qint64 RoomStore::tenantUnread(qint64 tenantId, qint64 userId) const {
    // The same count as unreadCount, summed over every room of the tenant that the user belongs
    // to.
    return sql_
        .scalar(QStringLiteral("SELECT count(*) FROM messages m JOIN room_members rm ON"
                               " rm.room_id = m.room_id AND rm.user_id = ? JOIN rooms r ON r.id ="
                               " m.room_id WHERE r.tenant_id = ? AND m.id >"
                               " rm.last_read_message_id AND m.user_id != ?"),
                {userId, tenantId, userId})
        .toLongLong();
}

qint64 RoomStore::lastMessageId(qint64 roomId) const {
    // 0 for a room without messages, the same baseline that addMember uses for last read.
    return sql_
        .scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM messages WHERE room_id = ?"),
                {roomId})
        .toLongLong();
}

RoomActivity RoomStore::activity(qint64 roomId) const {
    // The newest message by id gives the time and body. A room without messages gets an empty
    // RoomActivity.
    const auto row = sql_.one(QStringLiteral("SELECT created_at, body FROM messages WHERE room_id"
                                             " = ? ORDER BY id DESC LIMIT 1"),
                              {roomId});
    if (!row)
        return {};
    return {row->value(0).toString(), row->value(1).toString()};
}

} // namespace velmio::devserver
