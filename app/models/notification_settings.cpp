/*
 * Keeps the switches in a sorted map that fromJson fills, with copies and toJson writes out; with
 * never changes the settings it is called on.
 */
#include "models/notification_settings.h"

namespace velmio {

const QStringList& NotificationSettings::knownKeys() {
    // Built once on the first call and shared by every later call.
    static const QStringList keys{
        QStringLiteral("mobile_push_all"), QStringLiteral("mention_email"),
        QStringLiteral("mention_push"),    QStringLiteral("dm_email"),
        QStringLiteral("dm_push"),         QStringLiteral("sound"),
        QStringLiteral("desktop"),
    };
    return keys;
}

NotificationSettings NotificationSettings::with(const QString& key, bool on) const {
    NotificationSettings copy = *this;
    // Overwrites the key's value, or adds the key when it is not there yet.
    copy.m_values.insert(key, on);
    return copy;
}

NotificationSettings NotificationSettings::fromJson(const QJsonObject& json) {
    NotificationSettings settings;
    for (auto it = json.begin(); it != json.end(); ++it)
        settings.m_values.insert(it.key(), it.value().isBool() && it.value().toBool());
    return settings;
}

QJsonObject NotificationSettings::toJson() const {
    QJsonObject json;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

} // namespace velmio
