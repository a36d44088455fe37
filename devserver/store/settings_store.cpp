/*
 * Reads and writes per-user settings tables through the Sql helper. Every write uses SQLite's
 * INSERT OR REPLACE, so a row that clashes with an existing one on a unique key replaces it
 * instead of failing.
 */
#include "store/settings_store.h"

#include "store/sql.h"

namespace velmio::devserver {

// Only keys that have a stored row appear, so a setting never written is absent from the map.
QMap<QString, bool> SettingsStore::notificationSettings(qint64 userId, qint64 tenantId) const {
    QSqlQuery q = sql_.exec(QStringLiteral("SELECT key, value FROM notification_settings WHERE"
                                           " user_id = ? AND tenant_id = ?"),
                            {userId, tenantId});
    QMap<QString, bool> result;
    while (q.next())
        result.insert(q.value(0).toString(), q.value(1).toBool());
    return result;
}

void SettingsStore::setNotificationSetting(qint64 userId, qint64 tenantId, const QString& key,
                                           bool value) {
    // The flag is stored as 1 or 0 and read back with toBool in notificationSettings.
    sql_.exec(QStringLiteral("INSERT OR REPLACE INTO notification_settings (user_id, tenant_id,"
                             " key, value) VALUES (?, ?, ?, ?)"),
              {userId, tenantId, key, value ? 1 : 0});
}

void SettingsStore::reportPresence(qint64 userId, const QString& deviceId, bool away,
                                   const QString& now) {
    sql_.exec(QStringLiteral("INSERT OR REPLACE INTO presence_reports (user_id, device_id, away,"
                             " reported_at) VALUES (?, ?, ?, ?)"),
              {userId, deviceId, away ? 1 : 0, now});
}

// reported_at is compared with `since` as stored values, so `since` must be written in the same
// form as the `now` given to reportPresence.
bool SettingsStore::isAway(qint64 userId, const QString& since) const {
    const auto row = sql_.one(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(away), 0) FROM"
                                             " presence_reports WHERE user_id = ? AND"
                                             " reported_at >= ?"),
                              {userId, since});
    // away is 0 or 1, so the count equals the sum only when every report says away. With 3 reports
    // and 2 away it gives 3 ≠ 2, not away. The count > 0 test stops a user with no reports, where
    // 0 equals 0, from being away.
    return row && row->value(0).toLongLong() > 0 &&
           row->value(0).toLongLong() == row->value(1).toLongLong();
}

void SettingsStore::registerPushToken(qint64 userId, const QString& token, const QString& platform,
                                      const QString& deviceId, const QString& appVersion,
                                      const QString& now) {
    sql_.exec(QStringLiteral("INSERT OR REPLACE INTO push_tokens (token, user_id, platform,"
                             " device_id, app_version, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {token, userId, platform, deviceId, appVersion, now});
}

std::optional<qint64> SettingsStore::pushTokenOwner(const QString& token) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT user_id FROM push_tokens WHERE token = ?"), {token});
    return row ? std::optional<qint64>(row->value(0).toLongLong()) : std::nullopt;
}

bool SettingsStore::unregisterPushToken(qint64 userId, const QString& token) {
    // A token registered by another user matches no row here, so nothing is deleted and the result
    // is false.
    return sql_.exec(QStringLiteral("DELETE FROM push_tokens WHERE token = ? AND user_id = ?"),
                     {token, userId})
               .numRowsAffected() > 0;
}

} // namespace velmio::devserver
