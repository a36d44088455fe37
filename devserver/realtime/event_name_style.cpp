/*
 * Turns the configured style text into an EventNameStyle and renames short event names for the
 * class style. In both styles, names without a mapping pass through unchanged.
 */
#include "realtime/event_name_style.h"

#include <QHash>

namespace velmio::devserver {

std::optional<EventNameStyle> parseEventNameStyle(const QString& text) {
    if (text == QLatin1String("short"))
        return EventNameStyle::Short;
    if (text == QLatin1String("class"))
        return EventNameStyle::ServerClass;
    return std::nullopt;
}

QString styledEventName(EventNameStyle style, const QString& shortName) {
    if (style == EventNameStyle::Short)
        return shortName;
    // The table is built once, on the first call that asks for the class style. For example,
    // "message.sent" becomes "App\Events\Chat\MessageSent".
    static const QHash<QString, QString> classNames{
        {QStringLiteral("message.sent"), QStringLiteral("App\\Events\\Chat\\MessageSent")},
        {QStringLiteral("message.updated"), QStringLiteral("App\\Events\\Chat\\MessageUpdated")},
        {QStringLiteral("message.deleted"), QStringLiteral("App\\Events\\Chat\\MessageDeleted")},
        {QStringLiteral("reaction.toggled"), QStringLiteral("App\\Events\\Chat\\ReactionToggled")},
        {QStringLiteral("pin.toggled"), QStringLiteral("App\\Events\\Chat\\PinToggled")},
        {QStringLiteral("tenant.unread.changed"),
         QStringLiteral("App\\Events\\Tenant\\TenantUnreadChanged")},
    };
    // A short name missing from the table is its own default, so unknown events keep their short
    // name.
    return classNames.value(shortName, shortName);
}

} // namespace velmio::devserver
