/*
 * Reads a named value from server_secrets. On first request make() is called, and its result is
 * stored and returned, so later calls on the same database get that same value.
 */
#include "store/server_secret_store.h"

namespace velmio::devserver {

QString ServerSecretStore::valueOrCreate(const QString& name,
                                         const std::function<QString()>& make) {
    if (const auto row =
            sql_.one(QStringLiteral("SELECT value FROM server_secrets WHERE name = ?"), {name}))
        return row->value(0).toString();
    const QString value = make();
    sql_.exec(QStringLiteral("INSERT INTO server_secrets (name, value) VALUES (?, ?)"),
              {name, value});
    return value;
}

} // namespace velmio::devserver
