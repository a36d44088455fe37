#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// An organisation the user belongs to; `code` is its segment in every tenant-scoped path.
struct Tenant {
    QString code;
    QString name;
    QString role;
    std::optional<QString> logoUrl;
    qint64 unreadCount = 0;

    static Tenant fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
