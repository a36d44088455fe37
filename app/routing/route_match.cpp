#include "routing/route_match.h"

#include <QRegularExpression>

namespace velmio {

namespace {

std::optional<qint64> decimal(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<RouteMatch> matchTopLevel(const QString& path) {
    static const QHash<QString, RouteId> fixed{
        {QStringLiteral("/login"), RouteId::Login},
        {QStringLiteral("/tenants"), RouteId::Tenants},
        {QStringLiteral("/no-tenant"), RouteId::NoTenant},
        {QStringLiteral("/rooms"), RouteId::Rooms},
        {QStringLiteral("/rooms/new"), RouteId::RoomCreate},
        {QStringLiteral("/dm"), RouteId::Dm},
        {QStringLiteral("/search"), RouteId::Search},
        {QStringLiteral("/settings"), RouteId::Settings},
        {QStringLiteral("/version"), RouteId::Version},
    };
    const auto it = fixed.constFind(path);
    if (it == fixed.constEnd())
        return std::nullopt;
    return RouteMatch{*it, std::nullopt, std::nullopt};
}

std::optional<RouteMatch> matchRoom(const QStringList& segments, const QUrlQuery& query) {
    // segments: "rooms", id [, child]
    const auto roomId = decimal(segments.at(1));
    if (!roomId)
        return std::nullopt;
    if (segments.size() == 2) {
        const auto messageId = decimal(query.queryItemValue(QStringLiteral("message_id")));
        return RouteMatch{RouteId::Chat, roomId, messageId};
    }
    if (segments.size() != 3)
        return std::nullopt;
    static const QHash<QString, RouteId> children{
        {QStringLiteral("pinned"), RouteId::Pinned},
        {QStringLiteral("tasks"), RouteId::Tasks},
        {QStringLiteral("files"), RouteId::Files},
    };
    const auto it = children.constFind(segments.at(2));
    if (it == children.constEnd())
        return std::nullopt;
    return RouteMatch{*it, roomId, std::nullopt};
}

} // namespace

bool RouteMatch::inShell() const {
    return id != RouteId::Login && id != RouteId::Tenants && id != RouteId::NoTenant;
}

QString RouteMatch::pageKey() const {
    switch (id) {
    case RouteId::Chat:
        return QStringLiteral("page-chat-") + QString::number(roomId.value_or(0));
    case RouteId::Pinned:
    case RouteId::Tasks:
    case RouteId::Files:
        return QStringLiteral("page-room-%1-%2").arg(int(id)).arg(roomId.value_or(0));
    default:
        return QStringLiteral("page-%1").arg(int(id));
    }
}

std::optional<RouteMatch> matchRoute(const Location& location) {
    if (auto fixed = matchTopLevel(location.path))
        return fixed;
    const QStringList segments = location.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (location.path.startsWith(QLatin1String("/rooms/")) && segments.size() >= 2 &&
        segments.at(0) == QLatin1String("rooms"))
        return matchRoom(segments, location.query);
    return std::nullopt;
}

std::optional<qint64> extractRoomId(const QString& location) {
    static const QRegularExpression room(QStringLiteral("^/rooms/(\\d+)"));
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    const auto match = room.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace velmio
