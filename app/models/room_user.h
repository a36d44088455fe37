#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The other party of a DM.
struct RoomUser {
    qint64 id = 0;
    QString name;
    std::optional<QString> avatarUrl;

    static RoomUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
