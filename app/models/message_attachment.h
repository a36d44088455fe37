#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// A file attached to a message; the file is fetched by its id.
struct MessageAttachment {
    qint64 id = 0;
    QString originalName;
    std::optional<QString> mimeType;
    qint64 sizeBytes = 0;

    bool isImage() const;

    static MessageAttachment fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
