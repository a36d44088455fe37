/*
 * Keeps one SQLite database open at a time, chosen by `use` from the account and tenant key, and
 * stores room pages, room lists and the outbox in it as server-style JSON text. Each public
 * database call first goes through `use`, which reopens only when the key changes. Saving a page
 * trims it, stamps the room as opened and then evicts the least recently opened rooms beyond
 * `maxRooms`. The account record sits beside the databases in one JSON file shared by all
 * accounts.
 */
#include "services/store/local_store.h"

#include "core/log.h"
#include "models/parse_error.h"
#include "services/store/account_record.h"
#include "services/store/message_record.h"
#include "services/store/room_record.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace velmio {

namespace {

constexpr LogTag log("[Store]");

QString listName(LocalStore::List which) {
    return which == LocalStore::List::Rooms ? QStringLiteral("rooms") : QStringLiteral("dms");
}

// A tenant code from the server made safe as part of a file name.
QString safeName(const QString& tenant) {
    QString safe = tenant;
    // Every character outside letters, digits, underscore and dash becomes an underscore, so a
    // code like "a.b/c" gives "a_b_c" and cannot leave the folder.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return safe.left(64);
}

QString toText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A record as stored, read back like an answer of the server; none when it no longer reads
// (a file edited by hand, or written by a version that knew other fields).
template <typename Record> std::optional<Record> readRecord(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    try {
        return Record::fromJson(value.toObject());
    } catch (const ParseError&) {
        return std::nullopt;
    }
}

template <typename Record> std::optional<Record> readRecord(const QString& text) {
    // Text that is not a JSON object yields an empty object here, which is then left to
    // `Record::fromJson` to accept or refuse.
    return readRecord<Record>(QJsonDocument::fromJson(text.toUtf8()).object());
}

bool exec(QSqlQuery& query) {
    if (query.exec())
        return true;
    log(QStringLiteral("write failed: ") + query.lastError().text());
    return false;
}

} // namespace

LocalStore::LocalStore(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder)) {}

QString LocalStore::pathFor(const StoreKey& key) const {
    // Files are named `<account>-<tenant>.sqlite`, the prefix that `removeAccount` matches.
    return QStringLiteral("%1/%2-%3.sqlite")
        .arg(m_folder)
        .arg(key.accountId)
        .arg(safeName(key.tenant));
}

bool LocalStore::use(const StoreKey& key) {
    if (m_key == key && m_database.isOpen())
        return true;
    // Cleared before the open, so a failed switch leaves no key claiming that the old database is
    // current.
    m_key.reset();
    if (!isEnabled() || key.accountId <= 0 || key.tenant.isEmpty() ||
        !m_database.open(pathFor(key)))
        return false;
    m_key = key;
    return true;
}

std::optional<StoredPage> LocalStore::page(const StoreKey& key, qint64 roomId) {
    if (!use(key))
        return std::nullopt;
    QSqlQuery room(m_database.db());
    room.prepare(QStringLiteral("SELECT has_more FROM rooms WHERE room_id = ?"));
    room.addBindValue(roomId);
    if (!room.exec() || !room.next())
        return std::nullopt;
    StoredPage page;
    page.hasMore = room.value(0).toBool();
    QSqlQuery rows(m_database.db());
    rows.prepare(QStringLiteral("SELECT json FROM messages WHERE room_id = ? ORDER BY id"));
    rows.addBindValue(roomId);
    if (!rows.exec())
        return std::nullopt;
    while (rows.next()) {
        if (const auto message = readRecord<ChatMessage>(rows.value(0).toString()))
            page.messages << *message;
    }
    return page;
}

void LocalStore::savePage(const StoreKey& key, qint64 roomId, const StoredPage& page) {
    if (!use(key))
        return;
    QSqlDatabase& db = m_database.db();
    // The delete, the inserts and the room row commit together: a failure at any step rolls back
    // and leaves the previous page in place.
    db.transaction();
    QSqlQuery clear(db);
    clear.prepare(QStringLiteral("DELETE FROM messages WHERE room_id = ?"));
    clear.addBindValue(roomId);
    bool ok = exec(clear);
    // Only the newest `pageSize` are kept: with 250 messages, `first` is 50 and indices 50 to 249
    // are written.
    const qsizetype first = std::max<qsizetype>(0, page.messages.size() - pageSize);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT OR REPLACE INTO messages (room_id, id, json) VALUES (?, ?, ?)"));
    for (qsizetype i = first; ok && i < page.messages.size(); ++i) {
        const ChatMessage& message = page.messages.at(i);
        insert.addBindValue(roomId);
        insert.addBindValue(message.id);
        insert.addBindValue(toText(messageRecord(message)));
        ok = exec(insert);
    }
    QSqlQuery room(db);
    room.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO rooms (room_id, opened_at, has_more) VALUES (?, ?, ?)"));
    room.addBindValue(roomId);
    room.addBindValue(QDateTime::currentMSecsSinceEpoch());
    // Dropping older messages here means older ones exist, so `has_more` is set even if the server
    // said otherwise.
    room.addBindValue(page.hasMore || first > 0);
    ok = ok && exec(room);
    if (!ok || !db.commit()) {
        db.rollback();
        return;
    }
    // Eviction runs only after a successful commit, so the room just saved carries the newest
    // `opened_at`.
    evictBeyond(maxRooms);
}

void LocalStore::evictBeyond(int rooms) {
    QSqlDatabase& db = m_database.db();
    QSqlQuery old(db);
    old.prepare(
        QStringLiteral("SELECT room_id FROM rooms ORDER BY opened_at DESC LIMIT -1 OFFSET ?"));
    old.addBindValue(rooms);
    if (!old.exec())
        return;
    QList<qint64> evicted;
    while (old.next())
        evicted << old.value(0).toLongLong();
    // Each room's rows go in separate statements outside a transaction; a failed delete is logged
    // and the others still run.
    for (const qint64 roomId : std::as_const(evicted)) {
        for (const QString& table : {QStringLiteral("messages"), QStringLiteral("rooms")}) {
            QSqlQuery drop(db);
            drop.prepare(QStringLiteral("DELETE FROM %1 WHERE room_id = ?").arg(table));
            drop.addBindValue(roomId);
            exec(drop);
        }
    }
}

std::optional<QList<Room>> LocalStore::list(const StoreKey& key, List which) {
    if (!use(key))
        return std::nullopt;
    QSqlQuery query(m_database.db());
    query.prepare(QStringLiteral("SELECT json FROM lists WHERE kind = ?"));
    query.addBindValue(listName(which));
    // A list kind without a row has never been saved: none, so the caller can tell it from an
    // empty list.
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(query.value(0).toString().toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QList<Room> rooms;
    for (const QJsonValue& value : document.array()) {
        if (const auto room = readRecord<Room>(value))
            rooms << *room;
    }
    return rooms;
}

void LocalStore::saveList(const StoreKey& key, List which, const QList<Room>& rooms) {
    if (!use(key))
        return;
    QJsonArray array;
    for (const Room& room : rooms)
        array.append(roomRecord(room));
    QSqlQuery query(m_database.db());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO lists (kind, json) VALUES (?, ?)"));
    query.addBindValue(listName(which));
    query.addBindValue(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    exec(query);
}

QString LocalStore::accountPath() const {
    return m_folder + QStringLiteral("/account.json");
}

std::optional<AuthResult> LocalStore::account() const {
    if (!isEnabled())
        return std::nullopt;
    return AccountRecord::read(accountPath());
}

void LocalStore::saveAccount(const AppUser& user, const QList<Tenant>& tenants) {
    if (!isEnabled() || user.id <= 0)
        return;
    const QByteArray content = AccountRecord::encode(user, tenants);
    // Identical bytes mean the file already holds this account, so nothing is written.
    if (content == m_savedAccount)
        return;
    // `m_savedAccount` changes only on success, so a failed write is tried again by the next save.
    if (AccountRecord::write(accountPath(), content))
        m_savedAccount = content;
    else
        log(QStringLiteral("the account record could not be written"));
}

void LocalStore::removeAccount(qint64 accountId) {
    if (!isEnabled())
        return;
    // The shared account file is removed when it belongs to this account or no longer reads;
    // another account's record stays.
    if (const auto kept = account(); !kept || kept->user.id == accountId) {
        QFile::remove(accountPath());
        m_savedAccount.clear();
    }
    // The open database of this account is closed before its files are deleted below.
    if (m_key && m_key->accountId == accountId) {
        m_database.close();
        m_key.reset();
    }
    // The dash keeps account 4 from matching the files of account 42.
    const QString prefix = QString::number(accountId) + QLatin1Char('-');
    QDir folder(m_folder);
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name.startsWith(prefix))
            folder.remove(name);
    }
    log(QStringLiteral("stores of the signed-out account removed"));
}

} // namespace velmio
