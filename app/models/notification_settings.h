#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velmio {

// The user's notification switches in a tenant: a flat map of named booleans.
class NotificationSettings {
public:
    // Known keys, in the order the settings screen lists them.
    static const QStringList& knownKeys();

    // A switch is on only for the JSON boolean true; "true", 1 or null read as off.
    bool isOn(const QString& key) const { return m_values.value(key, false); }
    bool contains(const QString& key) const { return m_values.contains(key); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QStringList keys() const { return m_values.keys(); }
    // A copy with one switch changed, as shown while its save is on its way.
    NotificationSettings with(const QString& key, bool on) const;

    // Never fails: every entry is kept, each on or off by the rule above.
    static NotificationSettings fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;

private:
    QMap<QString, bool> m_values;
};

} // namespace velmio
