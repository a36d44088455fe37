/*
 * Turns a pin answer or a live pin event into a PinState, applies it to a ChatMessage and writes
 * it back as camelCase JSON. applyTo clears the pin before setting it, which works because
 * fromJson never gives a pinner without a time.
 */
#include "models/pin_state.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

ChatMessage PinState::applyTo(const ChatMessage& message) const {
    // Cleared first, so a pin without a known pinner does not keep the previous one.
    const ChatMessage unpinned = message.copyWith({.clearPin = true});
    return isPinned() ? unpinned.copyWith({.pinnedAt = pinnedAt, .pinnedBy = pinnedBy}) : unpinned;
}

PinState PinState::fromJson(const QJsonObject& json) {
    PinState state;
    state.messageId = parseInt(json.value("message_id"_L1));
    state.pinnedAt = parseDateTime(json.value("pinned_at"_L1));
    // An absent or unreadable "pinned_at" leaves both pin fields empty, even when "pinned_by" is
    // present.
    if (state.pinnedAt)
        state.pinnedBy = parseInt(json.value("pinned_by"_L1));
    return state;
}

QJsonObject PinState::toJson() const {
    return QJsonObject{
        {"messageId"_L1, fields::toJson(messageId)},
        {"pinnedAt"_L1, fields::toJson(pinnedAt)},
        {"pinnedBy"_L1, fields::toJson(pinnedBy)},
        {"isPinned"_L1, isPinned()},
    };
}

} // namespace velmio
