#pragma once

#include <QSqlDatabase>
#include <QString>

namespace velmio {

// One SQLite file of the local store, opened at the current schema: a new file is created
// (private to the user: the file 0600 in a folder 0700), an older one migrated, and one that
// cannot be read (not a database, damaged, of a newer version, or the disk refusing) is moved
// aside with one log line and started anew. Nothing here loses the session: at worst the store
// is empty.
class StoreDatabase {
public:
    static constexpr int schemaVersion = 2;

    StoreDatabase() = default;
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // Opens `path` (closing what was open); false when even a new file cannot be made.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    const QString& path() const { return m_path; }
    QSqlDatabase& db() { return m_db; }

private:
    bool openAsIs(QString* reason);
    bool migrate(QString* reason);
    void moveAside(const QString& reason);

    QSqlDatabase m_db;
    QString m_connection;
    QString m_path;
};

} // namespace velmio
