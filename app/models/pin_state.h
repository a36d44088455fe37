#pragma once

#include "models/chat_message.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace velmio {

// A message's pin after a toggle, as the pin answer and the live pin event carry it.
struct PinState {
    std::optional<qint64> messageId;
    std::optional<QDateTime> pinnedAt; // none: the message is no longer pinned
    std::optional<qint64> pinnedBy;    // none whenever pinnedAt is none

    bool isPinned() const { return pinnedAt.has_value(); }
    // The message with this pin state; an unpinned state clears both pin fields.
    ChatMessage applyTo(const ChatMessage& message) const;

    // Lenient: an unreadable "pinned_at" means not pinned.
    static PinState fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
