#pragma once

#include "models/message_user.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The message that another message quotes.
struct QuotedMessage {
    std::optional<QString> body;
    std::optional<MessageUser> user;

    static QuotedMessage fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
