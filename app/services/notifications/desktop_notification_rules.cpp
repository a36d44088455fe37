/*
 * Turns a server's new-message event into a desktop notification, or into none, using pure rules.
 * The sender, do-not-disturb and the room's notify level filter the message; then the title, body,
 * icon and click payload are built from its JSON. asInt reads ids that may arrive as numbers or as
 * decimal text, and trimForBanner flattens the body to one line. The focus rule is a separate
 * function because focus must be asked of the host, so the caller applies isLookingAtRoom after
 * desktopNotificationFor.
 */
#include "services/notifications/desktop_notification_rules.h"

#include "routing/route_match.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmio {

namespace {

constexpr qsizetype bannerLength = 140;

QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // asInt truncates any finite number, so 2.7 prints as "2". Only numbers beyond the qint64
        // range fall back to QString::number. Objects, arrays and null give an empty string.
        const auto integer = asInt(value);
        return integer ? QString::number(*integer) : QString::number(value.toDouble());
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A linear search. With no id or no match the room is unknown, which later means level "all" and
// the generic group label.
const Room* findRoom(const QList<Room>& rooms, std::optional<qint64> id) {
    if (!id)
        return nullptr;
    const auto it =
        std::find_if(rooms.cbegin(), rooms.cend(), [&](const Room& r) { return r.id == *id; });
    return it == rooms.cend() ? nullptr : &*it;
}

// Ids are compared through asInt, so "42" and 42 both match user 42. With no known user, nothing
// counts as a mention.
bool mentions(const QJsonObject& message, std::optional<qint64> me) {
    const QJsonValue ids = message.value(QStringLiteral("mentioned_user_ids"));
    if (!me || !ids.isArray())
        return false;
    const QJsonArray list = ids.toArray();
    return std::any_of(list.begin(), list.end(),
                       [&](const QJsonValue& id) { return asInt(id) == me; });
}

QString idText(std::optional<qint64> id) {
    return id ? QString::number(*id) : QString();
}

} // namespace

std::optional<qint64> asInt(const QJsonValue& value) {
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    if (!value.isDouble())
        return std::nullopt;
    // Truncates toward zero: -3.9 becomes -3 and 7.9 becomes 7.
    const double number = std::trunc(value.toDouble());
    // Out of range (or not a number at all) is no id.
    if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min()) ||
        number >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    // The upper bound uses >= because qint64's maximum rounds up to 2^63 as a double, and that
    // value would overflow the cast.
    return static_cast<qint64>(number);
}

QString trimForBanner(const QString& text) {
    // Static, so the pattern is compiled only once. The Unicode option lets \s also match
    // non-ASCII spaces, such as the ideographic space.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString line = QString(text).replace(whiteSpace, QStringLiteral(" ")).trimmed();
    // A 200-unit body keeps its first 140 units and gains "...", which makes 143 in all.
    if (line.size() > bannerLength)
        line = line.left(bannerLength) + QStringLiteral("...");
    return line;
}

std::optional<PendingDesktopNotification>
desktopNotificationFor(const QJsonObject& eventData, const DesktopNotificationContext& context) {
    const QJsonValue messageValue = eventData.value(QStringLiteral("message"));
    if (!messageValue.isObject())
        return std::nullopt;
    const QJsonObject message = messageValue.toObject();
    const auto sender = asInt(message.value(QStringLiteral("user_id")));
    // When the sender or the user is unknown, this check is skipped and the message is not
    // dropped.
    if (sender && context.me && *sender == *context.me)
        return std::nullopt; // the user's own, also from another copy of the program
    if (context.doNotDisturb)
        return std::nullopt;

    const auto roomId = asInt(message.value(QStringLiteral("chat_room_id")));
    const Room* room = findRoom(context.rooms, roomId);
    // An unknown room, or one with no level set, behaves as "all".
    const QString level = room && room->notifyLevel ? *room->notifyLevel : QStringLiteral("all");
    if (level == QLatin1String("none"))
        return std::nullopt;
    if (level == QLatin1String("mention") && !mentions(message, context.me))
        return std::nullopt;

    const QJsonValue userValue = message.value(QStringLiteral("user"));
    const QJsonObject user = userValue.toObject();
    const QString senderName = textOf(user.value(QStringLiteral("name")));
    std::optional<QString> iconUrl;
    if (user.contains(QStringLiteral("avatar_url")) &&
        !user.value(QStringLiteral("avatar_url")).isNull())
        iconUrl = textOf(user.value(QStringLiteral("avatar_url")));
    QString body = trimForBanner(textOf(message.value(QStringLiteral("body"))));
    if (body.isEmpty())
        body = QStringLiteral("(添付ファイル / 投票など)");
    QString roomLabel = QStringLiteral("グループ");
    // Direct rooms are titled by the sender alone. The bracketed room prefix appears only when the
    // room label differs from the sender's name.
    if (room)
        roomLabel = room->type == QLatin1String("direct") ? senderName : room->displayName();
    const QString title = roomLabel == senderName
                              ? senderName
                              : QStringLiteral("[") + roomLabel + QStringLiteral("] ") + senderName;
    // Ids are sent as text, empty when unknown, which is the same form that the tap handler passes
    // on and pathFromData reads.
    const QVariantMap payload{
        {QStringLiteral("room_id"), idText(roomId)},
        {QStringLiteral("message_id"), idText(asInt(message.value(QStringLiteral("id"))))}};
    return PendingDesktopNotification{roomId, {title, body, iconUrl, payload}};
}

bool isLookingAtRoom(const PendingDesktopNotification& pending, bool focused,
                     const QString& location) {
    // Needs a known room, so a message in an unknown room is shown even while the program is
    // focused.
    return focused && pending.roomId && extractRoomId(location) == pending.roomId;
}

} // namespace velmio
