#pragma once

#include "store/sql.h"

#include <QString>

#include <memory>

namespace velmio::devserver {

// The one SQLite connection of the server: opened on a file or ":memory:", with foreign
// keys on and the schema migrated. Requests run one at a time on the event loop, each
// inside its own transaction (see RequestPipeline).
class Database {
public:
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Sql& sql() { return *sql_; }
    void begin();
    void commit();
    void rollback();

private:
    QString connectionName_;
    std::unique_ptr<Sql> sql_;
};

} // namespace velmio::devserver
