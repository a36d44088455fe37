#pragma once

#include <QString>

#include <optional>

namespace velmio::devserver {

// Which names server events go out with: the short broadcast names ("message.sent") or the
// server's event class names ("App\Events\Chat\MessageSent"). Clients accept both.
enum class EventNameStyle { Short, ServerClass };

// "short" or "class"; anything else gives none.
std::optional<EventNameStyle> parseEventNameStyle(const QString& text);

// The name of a server event in the given style; names without a class form stay as they are.
QString styledEventName(EventNameStyle style, const QString& shortName);

} // namespace velmio::devserver
