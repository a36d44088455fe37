#include "store/database.h"

#include "store/migrations.h"
#include "store/store_error.h"

#include <QSqlError>
#include <QUuid>

namespace velmio::devserver {

Database::Database(const QString& path)
    : connectionName_(QStringLiteral("velmio-devserver-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path);
    if (!db.open())
        throw StoreError(QStringLiteral("cannot open database: ") + db.lastError().text());
    sql_ = std::make_unique<Sql>(db);
    // The ON DELETE cascades of the schema act only with foreign keys on. busy_timeout makes a
    // locked database wait up to 5000 ms before a statement fails.
    sql_->statements({QStringLiteral("PRAGMA foreign_keys = ON"),
                      QStringLiteral("PRAGMA journal_mode = WAL"),
                      QStringLiteral("PRAGMA busy_timeout = 5000")});
    migrate(*sql_);
}

Database::~Database() {
    sql_->database().close();
    // Sql is released before removeDatabase, so no handle to the connection is left when it goes.
    sql_.reset();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Database::begin() {
    if (!sql_->database().transaction())
        throw StoreError(QStringLiteral("cannot begin transaction: ") +
                         sql_->database().lastError().text());
}

void Database::commit() {
    if (!sql_->database().commit())
        throw StoreError(QStringLiteral("cannot commit: ") + sql_->database().lastError().text());
}

void Database::rollback() {
    // Unlike begin and commit, a failed rollback is not reported.
    sql_->database().rollback();
}

} // namespace velmio::devserver
