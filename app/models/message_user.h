#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The author of a message or of a quoted message; the author's id is ChatMessage::userId.
struct MessageUser {
    QString name;
    std::optional<QString> avatarUrl;
    bool isBot = false; // a webhook or bot author

    static MessageUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
