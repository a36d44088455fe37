#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// A member of a room as the room screen loads it.
struct RoomMember {
    qint64 id = 0;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<QString> email;
    QString role;

    static RoomMember fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
