#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

// Per-user state outside the rooms: notification switches per tenant, presence reports
// per device and push registrations.
class SettingsStore {
public:
    explicit SettingsStore(Sql& sql)
        : sql_(sql) {}

    QMap<QString, bool> notificationSettings(qint64 userId, qint64 tenantId) const;
    void setNotificationSetting(qint64 userId, qint64 tenantId, const QString& key, bool value);

    void reportPresence(qint64 userId, const QString& deviceId, bool away, const QString& now);
    // Away when every device that reported since `since` said so, and at least one did.
    bool isAway(qint64 userId, const QString& since) const;

    void registerPushToken(qint64 userId, const QString& token, const QString& platform,
                           const QString& deviceId, const QString& appVersion, const QString& now);
    // Only the owner's registration is removed; returns whether one was.
    bool unregisterPushToken(qint64 userId, const QString& token);
    // The user who registered the push token, if anyone did.
    std::optional<qint64> pushTokenOwner(const QString& token) const;

private:
    Sql& sql_;
};

} // namespace velmio::devserver
