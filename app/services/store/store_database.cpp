#include "services/store/store_database.h"

#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace velmio {

namespace {

constexpr LogTag log("[Store]");

// Each statement of a migration step, in order; step N brings a file from version N - 1 to N.
const QList<QStringList> migrations{
    {
        QStringLiteral("CREATE TABLE lists (kind TEXT PRIMARY KEY, json TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE messages (room_id INTEGER NOT NULL, id INTEGER NOT NULL,"
                       " json TEXT NOT NULL, PRIMARY KEY (room_id, id))"),
        QStringLiteral("CREATE TABLE rooms (room_id INTEGER PRIMARY KEY,"
                       " opened_at INTEGER NOT NULL, has_more INTEGER NOT NULL DEFAULT 1)"),
    },
    {
        // Messages written while the server could not take them, oldest first. `attempted`:
        // a send went out whose answer never came, so the room is checked before sending
        // again; `error`: the server refused it (why), kept until the user retries or discards.
        QStringLiteral("CREATE TABLE outbox (local_id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL,"
                       " body TEXT NOT NULL, quoted_id INTEGER, written_at INTEGER NOT NULL,"
                       " attempted INTEGER NOT NULL DEFAULT 0, error TEXT)"),
    },
};

bool run(QSqlDatabase& db, const QString& statement, QString* reason) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *reason = query.lastError().text();
    return false;
}

// The folder only the user may enter, and the file only the user may read, before SQLite
// writes a byte into it.
bool preparePrivateFile(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

StoreDatabase::~StoreDatabase() {
    close();
}

void StoreDatabase::close() {
    if (m_connection.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool StoreDatabase::open(const QString& path) {
    close();
    m_path = path;
    QString reason;
    if (openAsIs(&reason) && migrate(&reason))
        return true;
    moveAside(reason);
    return openAsIs(&reason) && migrate(&reason);
}

bool StoreDatabase::openAsIs(QString* reason) {
    close();
    if (!preparePrivateFile(m_path)) {
        *reason = QStringLiteral("cannot create the file");
        return false;
    }
    m_connection = QStringLiteral("velmio-store-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(m_path);
    if (!m_db.open()) {
        *reason = m_db.lastError().text();
        return false;
    }
    // Write-ahead logging: a reader never waits for a writer, and a crash loses no committed
    // page; syncing at checkpoints only keeps writes short.
    return run(m_db, QStringLiteral("PRAGMA journal_mode=WAL"), reason) &&
           run(m_db, QStringLiteral("PRAGMA synchronous=NORMAL"), reason);
}

bool StoreDatabase::migrate(QString* reason) {
    // A file cut short or overwritten may still open: read it through once.
    QSqlQuery check(m_db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
        *reason = check.lastError().isValid()
                      ? check.lastError().text()
                      : QStringLiteral("damaged: ") + check.value(0).toString();
        return false;
    }
    QSqlQuery version(m_db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        *reason = version.lastError().text(); // a damaged file fails here
        return false;
    }
    const int found = version.value(0).toInt();
    if (found > schemaVersion) {
        *reason =
            QStringLiteral("schema version %1 is newer than %2").arg(found).arg(schemaVersion);
        return false;
    }
    for (int step = found; step < schemaVersion; ++step) {
        if (!m_db.transaction()) {
            *reason = m_db.lastError().text();
            return false;
        }
        for (const QString& statement : migrations.at(step)) {
            if (!run(m_db, statement, reason)) {
                m_db.rollback();
                return false;
            }
        }
        if (!run(m_db, QStringLiteral("PRAGMA user_version=%1").arg(step + 1), reason) ||
            !m_db.commit()) {
            m_db.rollback();
            return false;
        }
    }
    return true;
}

void StoreDatabase::moveAside(const QString& reason) {
    close();
    const QString aside = m_path + QStringLiteral(".unreadable-") +
                          QString::number(QDateTime::currentSecsSinceEpoch());
    QFile::remove(aside);
    const bool moved = QFile::rename(m_path, aside);
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
    if (!moved)
        QFile::remove(m_path);
    log(QStringLiteral("store %1 could not be read (%2); %3, starting anew")
            .arg(QFileInfo(m_path).fileName(), reason,
                 moved ? QStringLiteral("moved aside") : QStringLiteral("removed")));
}

} // namespace velmio
