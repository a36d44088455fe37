#pragma once

#include "store/sql.h"

#include <QString>

#include <functional>

namespace velmio::devserver {

// Secrets the server makes for itself (the realtime app secret), kept with the database
// so that a kept database keeps its own and a new one gets a new one.
class ServerSecretStore {
public:
    explicit ServerSecretStore(Sql& sql)
        : sql_(sql) {}

    // The stored value of `name`; when there is none, `make()` is stored and returned.
    QString valueOrCreate(const QString& name, const std::function<QString()>& make);

private:
    Sql& sql_;
};

} // namespace velmio::devserver
