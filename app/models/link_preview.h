#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// What the server found behind a URL in a message's text.
struct LinkPreview {
    QString url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> image; // a picture URL
    std::optional<QString> siteName;

    // Something to show besides the URL.
    bool hasContent() const;

    static LinkPreview fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
