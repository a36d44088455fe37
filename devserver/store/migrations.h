#pragma once

#include <QStringList>

#include <vector>

namespace velmio::devserver {

class Sql;

// One step of the schema. Steps run in order; PRAGMA user_version records the last one,
// so a database file made by an older server is brought up to date on open.
struct Migration {
    int version;
    QStringList statements;
};

const std::vector<Migration>& migrations();
// Applies every step above the database's version, each in its own transaction.
void migrate(Sql& sql);

} // namespace velmio::devserver
