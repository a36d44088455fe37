#include "store/migrations.h"

#include "store/sql.h"
#include "store/store_error.h"

namespace velmio::devserver {

namespace {

// Under NOCASE, email compares without regard to ASCII case, and UNIQUE still allows any number of
// users with a NULL email.
QStringList accountsAndRooms() {
    // The partial index rooms_dm_key allows one room per dm_key within a tenant and leaves rooms
    // without a dm_key unconstrained. Memberships use composite primary keys, so a user joins a
    // tenant or a room at most once.
    return {
        QStringLiteral(
            "CREATE TABLE users (id INTEGER PRIMARY KEY, email TEXT UNIQUE COLLATE NOCASE,"
            " name TEXT NOT NULL, password_hash TEXT, is_bot INTEGER NOT NULL DEFAULT 0,"
            " dnd_until TEXT, created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE tenants (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE,"
                       " name TEXT NOT NULL, created_at TEXT NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE tenant_members (tenant_id INTEGER NOT NULL REFERENCES tenants(id)"
            " ON DELETE CASCADE, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE"
            " CASCADE, role TEXT NOT NULL CHECK (role IN ('owner','admin','member')),"
            " PRIMARY KEY (tenant_id, user_id))"),
        QStringLiteral(
            "CREATE TABLE rooms (id INTEGER PRIMARY KEY, tenant_id INTEGER NOT NULL"
            " REFERENCES tenants(id) ON DELETE CASCADE, type TEXT NOT NULL CHECK (type IN"
            " ('group','direct','group_dm')), name TEXT, description TEXT,"
            " is_self_dm INTEGER NOT NULL DEFAULT 0, dm_key TEXT, created_by INTEGER"
            " REFERENCES users(id), created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX rooms_dm_key ON rooms(tenant_id, dm_key)"
                       " WHERE dm_key IS NOT NULL"),
        QStringLiteral(
            "CREATE TABLE room_members (room_id INTEGER NOT NULL REFERENCES rooms(id) ON"
            " DELETE CASCADE, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE"
            " CASCADE, role TEXT NOT NULL DEFAULT 'member' CHECK (role IN"
            " ('owner','admin','member')), notify_level TEXT NOT NULL DEFAULT 'all' CHECK"
            " (notify_level IN ('all','mention','none')), favorited_at TEXT,"
            " last_read_message_id INTEGER NOT NULL DEFAULT 0, sort_order INTEGER,"
            " joined_at TEXT NOT NULL, PRIMARY KEY (room_id, user_id))"),
        QStringLiteral("CREATE INDEX room_members_user ON room_members(user_id)"),
    };
}

// Keep the search index in step with the messages' bodies.
QStringList messageSearchTriggers() {
    // messages_fts takes its content from messages, so a removal goes through the special 'delete'
    // command with the old id and body, and an update is a delete followed by an insert. coalesce
    // indexes a NULL body as empty text. Only UPDATE OF body fires, so pinning leaves the index
    // alone.
    return {
        QStringLiteral(
            "CREATE TRIGGER messages_fts_insert AFTER INSERT ON messages BEGIN"
            " INSERT INTO messages_fts(rowid, body) VALUES (new.id, coalesce(new.body,''));"
            " END"),
        QStringLiteral(
            "CREATE TRIGGER messages_fts_delete AFTER DELETE ON messages BEGIN"
            " INSERT INTO messages_fts(messages_fts, rowid, body) VALUES ('delete', old.id,"
            " coalesce(old.body,'')); END"),
        QStringLiteral(
            "CREATE TRIGGER messages_fts_update AFTER UPDATE OF body ON messages BEGIN"
            " INSERT INTO messages_fts(messages_fts, rowid, body) VALUES ('delete', old.id,"
            " coalesce(old.body,'')); INSERT INTO messages_fts(rowid, body) VALUES"
            " (new.id, coalesce(new.body,'')); END"),
    };
}

// Deleting a message cascades to its link previews, attachments, reactions and poll, and through
// the poll to its votes. quoted_message_id and a task's message_id become NULL instead.
// polls.message_id is UNIQUE, so a message carries at most one poll.
QStringList messagesAndContent() {
    // The reactions key lets each user add each emoji once per message, and the poll_votes key
    // allows one vote per option per user. In step 1 the search triggers follow this list, because
    // they are created ON messages, which must exist first.
    return {
        QStringLiteral(
            "CREATE TABLE messages (id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL"
            " REFERENCES rooms(id) ON DELETE CASCADE, user_id INTEGER NOT NULL REFERENCES"
            " users(id), type TEXT NOT NULL DEFAULT 'normal', body TEXT,"
            " quoted_message_id INTEGER REFERENCES messages(id) ON DELETE SET NULL,"
            " edited_at TEXT, pinned_at TEXT, pinned_by INTEGER REFERENCES users(id),"
            " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX messages_room ON messages(room_id, id)"),
        QStringLiteral("CREATE TABLE link_previews (id INTEGER PRIMARY KEY, message_id INTEGER NOT"
                       " NULL REFERENCES messages(id) ON DELETE CASCADE, url TEXT NOT NULL, title"
                       " TEXT, description TEXT, image TEXT, site_name TEXT)"),
        QStringLiteral(
            "CREATE TABLE attachments (id INTEGER PRIMARY KEY, message_id INTEGER"
            " REFERENCES messages(id) ON DELETE CASCADE, room_id INTEGER NOT NULL"
            " REFERENCES rooms(id) ON DELETE CASCADE, uploader_id INTEGER NOT NULL"
            " REFERENCES users(id), original_name TEXT NOT NULL, mime_type TEXT NOT NULL,"
            " size_bytes INTEGER NOT NULL, stored_name TEXT NOT NULL UNIQUE, created_at"
            " TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX attachments_message ON attachments(message_id)"),
        QStringLiteral("CREATE TABLE reactions (message_id INTEGER NOT NULL REFERENCES messages(id)"
                       " ON DELETE CASCADE, user_id INTEGER NOT NULL REFERENCES users(id), emoji"
                       " TEXT NOT NULL, created_at TEXT NOT NULL, PRIMARY KEY (message_id, user_id,"
                       " emoji))"),
        QStringLiteral("CREATE TABLE polls (id INTEGER PRIMARY KEY, message_id INTEGER NOT NULL"
                       " UNIQUE REFERENCES messages(id) ON DELETE CASCADE, question TEXT NOT NULL,"
                       " options_json TEXT NOT NULL, multiple INTEGER NOT NULL DEFAULT 0, closes_at"
                       " TEXT)"),
        QStringLiteral(
            "CREATE TABLE poll_votes (poll_id INTEGER NOT NULL REFERENCES polls(id) ON"
            " DELETE CASCADE, user_id INTEGER NOT NULL REFERENCES users(id), option_index"
            " INTEGER NOT NULL, PRIMARY KEY (poll_id, user_id, option_index))"),
        QStringLiteral("CREATE TABLE tasks (id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL"
                       " REFERENCES rooms(id) ON DELETE CASCADE, message_id INTEGER REFERENCES"
                       " messages(id) ON DELETE SET NULL, title TEXT NOT NULL, body TEXT,"
                       " assignee_id INTEGER REFERENCES users(id), creator_id INTEGER NOT NULL"
                       " REFERENCES users(id), due_at TEXT, status TEXT NOT NULL DEFAULT 'open'"
                       " CHECK (status IN ('open','done')), completed_at TEXT, created_at TEXT NOT"
                       " NULL)"),
        QStringLiteral(
            "CREATE TABLE webhooks (id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL"
            " REFERENCES rooms(id) ON DELETE CASCADE, name TEXT NOT NULL, secret TEXT NOT"
            " NULL UNIQUE, bot_user_id INTEGER NOT NULL REFERENCES users(id), created_by"
            " INTEGER NOT NULL REFERENCES users(id), last_used_at TEXT, created_at TEXT"
            " NOT NULL)"),
        // Trigram tokens find Japanese text, which has no spaces between words.
        QStringLiteral("CREATE VIRTUAL TABLE messages_fts USING fts5(body, content='messages',"
                       " content_rowid='id', tokenize='trigram')"),
    };
}

// push_tokens is keyed by the token itself, so a token has one row and one user. api_tokens and
// oauth_codes are looked up by a hash column, and revoked_at and used_at stay NULL until set.
QStringList settingsAndCredentials() {
    return {
        QStringLiteral("CREATE TABLE notification_settings (user_id INTEGER NOT NULL REFERENCES"
                       " users(id) ON DELETE CASCADE, tenant_id INTEGER NOT NULL REFERENCES"
                       " tenants(id) ON DELETE CASCADE, key TEXT NOT NULL, value INTEGER NOT NULL,"
                       " PRIMARY KEY (user_id, tenant_id, key))"),
        QStringLiteral(
            "CREATE TABLE presence_reports (user_id INTEGER NOT NULL REFERENCES users(id)"
            " ON DELETE CASCADE, device_id TEXT NOT NULL, away INTEGER NOT NULL,"
            " reported_at TEXT NOT NULL, PRIMARY KEY (user_id, device_id))"),
        QStringLiteral("CREATE TABLE push_tokens (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL"
                       " REFERENCES users(id) ON DELETE CASCADE, platform TEXT NOT NULL, device_id"
                       " TEXT NOT NULL, app_version TEXT NOT NULL, updated_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE api_tokens (id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL"
                       " REFERENCES users(id) ON DELETE CASCADE, token_hash TEXT NOT NULL UNIQUE,"
                       " device_id TEXT, platform TEXT, app_version TEXT, created_at TEXT NOT NULL,"
                       " last_used_at TEXT, revoked_at TEXT)"),
        QStringLiteral("CREATE TABLE oauth_codes (code_hash TEXT PRIMARY KEY, client_id TEXT NOT"
                       " NULL, redirect_uri TEXT NOT NULL, user_id INTEGER NOT NULL REFERENCES"
                       " users(id) ON DELETE CASCADE, code_challenge TEXT NOT NULL, scope TEXT,"
                       " expires_at TEXT NOT NULL, used_at TEXT)"),
    };
}

// Which server-made picture a user or tenant has: none, an SVG or a PNG.
QStringList pictures() {
    // Added columns start as NULL on existing rows, and a CHECK passes NULL, so NULL stands for no
    // picture.
    return {
        QStringLiteral("ALTER TABLE users ADD COLUMN avatar TEXT CHECK (avatar IN ('svg','png'))"),
        QStringLiteral("ALTER TABLE tenants ADD COLUMN logo TEXT CHECK (logo IN ('svg','png'))"),
    };
}

// Room ids are never handed out twice: a client that still holds a deleted room's channel
// would otherwise take a new room for the old one. SQLite cannot add AUTOINCREMENT to a
// table, so the table is rebuilt with its rows (foreign keys are off while migrating).
QStringList roomIdsNeverReused() {
    // Copying every row with its id, dropping the old table and renaming the new one keeps other
    // tables' references to rooms valid, because they name the table. The dm_key index is created
    // again because DROP TABLE removed it. Inserting explicit ids into an AUTOINCREMENT table
    // raises its sequence to the highest copied id, so new rooms get ids above all of them.
    return {
        QStringLiteral(
            "CREATE TABLE rooms_next (id INTEGER PRIMARY KEY AUTOINCREMENT, tenant_id INTEGER"
            " NOT NULL REFERENCES tenants(id) ON DELETE CASCADE, type TEXT NOT NULL CHECK (type"
            " IN ('group','direct','group_dm')), name TEXT, description TEXT,"
            " is_self_dm INTEGER NOT NULL DEFAULT 0, dm_key TEXT, created_by INTEGER"
            " REFERENCES users(id), created_at TEXT NOT NULL)"),
        QStringLiteral("INSERT INTO rooms_next (id, tenant_id, type, name, description,"
                       " is_self_dm, dm_key, created_by, created_at) SELECT id, tenant_id, type,"
                       " name, description, is_self_dm, dm_key, created_by, created_at FROM rooms"),
        QStringLiteral("DROP TABLE rooms"),
        QStringLiteral("ALTER TABLE rooms_next RENAME TO rooms"),
        QStringLiteral("CREATE UNIQUE INDEX rooms_dm_key ON rooms(tenant_id, dm_key)"
                       " WHERE dm_key IS NOT NULL"),
    };
}

// Message ids are never handed out twice either: after the newest message was deleted, a
// client merging by id would take the next message for the deleted one. The rebuilt table
// keeps every row and id (the search index is keyed by them) and gets its index and the
// search triggers back, which dropping the old table removed.
QStringList messageIdsNeverReused() {
    // The copied ids keep messages_fts rows matched to their messages. quoted_message_id refers to
    // the table named messages, which the rename supplies.
    return QStringList{
               QStringLiteral(
                   "CREATE TABLE messages_next (id INTEGER PRIMARY KEY AUTOINCREMENT, room_id"
                   " INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE, user_id INTEGER NOT"
                   " NULL REFERENCES users(id), type TEXT NOT NULL DEFAULT 'normal', body TEXT,"
                   " quoted_message_id INTEGER REFERENCES messages(id) ON DELETE SET NULL,"
                   " edited_at TEXT, pinned_at TEXT, pinned_by INTEGER REFERENCES users(id),"
                   " created_at TEXT NOT NULL, updated_at TEXT NOT NULL)"),
               QStringLiteral(
                   "INSERT INTO messages_next (id, room_id, user_id, type, body,"
                   " quoted_message_id, edited_at, pinned_at, pinned_by, created_at, updated_at)"
                   " SELECT id, room_id, user_id, type, body, quoted_message_id, edited_at,"
                   " pinned_at, pinned_by, created_at, updated_at FROM messages"),
               QStringLiteral("DROP TABLE messages"),
               QStringLiteral("ALTER TABLE messages_next RENAME TO messages"),
               QStringLiteral("CREATE INDEX messages_room ON messages(room_id, id)"),
           } +
           messageSearchTriggers();
}

// Foreign keys cannot be switched inside a transaction, and a rebuilt table must not take
// its dependants' rows with it; each step checks the keys itself before it commits.
class ForeignKeysOff {
public:
    // The current setting is read first, so the destructor turns keys back on only if they were
    // on. migrate constructs this before any step's transaction begins.
    explicit ForeignKeysOff(Sql& sql)
        : sql_(sql)
        , wasOn_(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toBool()) {
        sql_.statements({QStringLiteral("PRAGMA foreign_keys = OFF")});
    }
    ~ForeignKeysOff() {
        if (wasOn_)
            sql_.statements({QStringLiteral("PRAGMA foreign_keys = ON")});
    }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    Sql& sql_;
    bool wasOn_;
};

void runStep(Sql& sql, const Migration& step) {
    if (!sql.database().transaction())
        throw StoreError(QStringLiteral("cannot begin migration"));
    try {
        sql.statements(step.statements);
        if (sql.one(QStringLiteral("PRAGMA foreign_key_check")))
            throw StoreError(QStringLiteral("migration %1 breaks a foreign key").arg(step.version));
        // user_version changes inside the same transaction, so the schema and its recorded version
        // commit together or not at all.
        sql.statements({QStringLiteral("PRAGMA user_version = %1").arg(step.version)});
        sql.database().commit();
    } catch (...) {
        // Any exception, the foreign key failure included, undoes the step's statements before it
        // reaches the caller.
        sql.database().rollback();
        throw;
    }
}

} // namespace

const std::vector<Migration>& migrations() {
    // Built once. Versions must ascend with the highest last, because migrate compares only the
    // last one with the database. An edit to an applied step never reaches a database already past
    // it, since migrate skips every step at or below the stored version.
    static const std::vector<Migration> steps = {
        {1, accountsAndRooms() + messagesAndContent() + messageSearchTriggers() +
                settingsAndCredentials()},
        {2, pictures()},
        {3,
         {QStringLiteral("CREATE TABLE server_secrets (name TEXT PRIMARY KEY,"
                         " value TEXT NOT NULL)")}},
        {4, roomIdsNeverReused()},
        {5, messageIdsNeverReused()},
    };
    return steps;
}

void migrate(Sql& sql) {
    // A new SQLite database reports user_version 0.
    const int current = sql.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    // Returning here when nothing is pending leaves the foreign key setting untouched; with
    // version 5 stored, no step runs.
    if (migrations().back().version <= current)
        return;
    // Kept for the whole loop, so keys stay off between steps and come back on once, when migrate
    // returns or throws.
    const ForeignKeysOff keysOff(sql);
    for (const Migration& step : migrations()) {
        // From version 2, steps 3, 4 and 5 run in that order. A throwing step stops the loop, and
        // the steps before it stay committed.
        if (step.version > current)
            runStep(sql, step);
    }
}

} // namespace velmio::devserver
