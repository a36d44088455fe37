#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The signed-in user.
struct AppUser {
    qint64 id = 0;
    QString name;
    QString email;
    std::optional<QString> avatarUrl;
    // As the server wrote it, with its offset (not converted to local time).
    std::optional<QDateTime> dndUntil;

    // Do-not-disturb is on until dndUntil.
    bool isInDnd(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    static AppUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
