/*
 * Turns the data of a subscribe frame into a SubscriptionRequest and reads the presence member
 * from its channel_data text. fromData takes an object or the JSON text of one and requires a
 * valid channel name. It treats a missing or null auth or channel_data as empty, but any other
 * non-string as invalid. presenceMember parses channelData on its own, so a valid request may
 * still name no member.
 */
#include "realtime/subscription_request.h"

#include "realtime/channel_signer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velmio::devserver {

namespace {

// Strings that parse to an array, a scalar or bad JSON give none, as do values that are neither
// strings nor objects.
std::optional<QJsonObject> asObject(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Absent and null read as empty; other non-strings make the request invalid.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<SubscriptionRequest> SubscriptionRequest::fromData(const QJsonValue& data) {
    const std::optional<QJsonObject> object = asObject(data);
    if (!object)
        return std::nullopt;
    const QJsonValue channel = object->value(QStringLiteral("channel"));
    if (!channel.isString() || !ChannelSigner::isValidChannelName(channel.toString()))
        return std::nullopt;
    const std::optional<QString> auth = optionalString(*object, QStringLiteral("auth"));
    const std::optional<QString> channelData =
        optionalString(*object, QStringLiteral("channel_data"));
    if (!auth || !channelData)
        return std::nullopt;
    return SubscriptionRequest{channel.toString(), *auth, *channelData};
}

std::optional<PresenceMember> SubscriptionRequest::presenceMember() const {
    const QJsonDocument document = QJsonDocument::fromJson(channelData.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject data = document.object();
    const QJsonValue userId = data.value(QStringLiteral("user_id"));
    QString id;
    if (userId.isString()) {
        id = userId.toString();
    } else if (userId.isDouble()) {
        const double number = userId.toDouble();
        // Only whole numbers no larger than 9e15 in size pass, a range a double holds exactly, so
        // the cast to qint64 loses nothing: 42.0 gives "42", while 42.5 or 1e16 give none.
        if (number != std::floor(number) || std::abs(number) > 9.0e15)
            return std::nullopt;
        id = QString::number(static_cast<qint64>(number));
    }
    // A missing user_id, an empty string or any other JSON type gives none.
    if (id.isEmpty())
        return std::nullopt;
    const QJsonValue info = data.value(QStringLiteral("user_info"));
    // A missing or null user_info becomes an empty object through toObject.
    if (!info.isUndefined() && !info.isNull() && !info.isObject())
        return std::nullopt;
    return PresenceMember{id, info.toObject()};
}

} // namespace velmio::devserver
