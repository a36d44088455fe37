#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// A member of the tenant as the user search finds it (candidates for groups and DMs).
struct TenantUser {
    qint64 id = 0;
    QString name;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;

    static TenantUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
