/*
 * Path rules for the narrow shell: which locations are top level, where back leads and which tab a
 * location selects. Every rule ignores the query part of a location.
 */
#include "shell/narrow_shell_rules.h"

#include "routing/route_match.h"

#include <QStringList>

namespace velmio::narrow {

namespace {

QString pathOf(const QString& location) {
    // E.g. /rooms/5?from=search gives /rooms/5; a location without ? is kept whole.
    return location.section(QLatin1Char('?'), 0, 0);
}

} // namespace

bool isInRoom(const QString& location) {
    return extractRoomId(location).has_value();
}

bool isTopLevel(const QString& location) {
    const QStringList segments = pathOf(location).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The root, / or empty, counts as top level.
    if (segments.isEmpty())
        return true;
    static const QStringList topLevel{QStringLiteral("rooms"), QStringLiteral("dm"),
                                      QStringLiteral("search"), QStringLiteral("settings"),
                                      QStringLiteral("tenants")};
    // Top level needs exactly one known segment: /rooms is top level, while /rooms/5 and /foo are
    // not.
    return segments.size() == 1 && topLevel.contains(segments.first());
}

QString parentPath(const QString& location) {
    QStringList segments = pathOf(location).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!segments.isEmpty())
        segments.removeLast();
    // E.g. /rooms/5/info gives /rooms/5, /rooms gives /, and / stays /.
    return QStringLiteral("/") + segments.join(QLatin1Char('/'));
}

Tab selectedTab(const QString& location, std::optional<bool> roomIsDm) {
    const QString path = pathOf(location);
    // Matches the path by prefix. A room counts as a DM only when its detail says so; an unknown
    // room counts as not a DM.
    if (path.startsWith(QLatin1String("/dm")) || (isInRoom(location) && roomIsDm.value_or(false)))
        return Tab::Dm;
    if (path.startsWith(QLatin1String("/search")))
        return Tab::Search;
    if (path.startsWith(QLatin1String("/settings")))
        return Tab::Settings;
    // Everything else, including rooms that are not DMs, selects Chat.
    return Tab::Chat;
}

QString tabLocation(Tab tab) {
    switch (tab) {
    case Tab::Dm:
        return QStringLiteral("/dm");
    case Tab::Search:
        return QStringLiteral("/search");
    case Tab::Settings:
        return QStringLiteral("/settings");
    case Tab::Chat:
        break;
    }
    // Chat, and any value the switch does not return for, leads to /rooms.
    return QStringLiteral("/rooms");
}

} // namespace velmio::narrow
