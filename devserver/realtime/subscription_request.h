#pragma once

#include "realtime/channel_registry.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmio::devserver {

// The data of a "pusher:subscribe" or "pusher:unsubscribe" frame: an object, or its JSON text.
struct SubscriptionRequest {
    QString channel;
    QString auth;
    QString channelData;

    // None when the data is not an object with a valid channel name and string fields.
    static std::optional<SubscriptionRequest> fromData(const QJsonValue& data);

    bool isPrivate() const { return channel.startsWith(QLatin1String("private-")); }
    bool isPresence() const { return channel.startsWith(QLatin1String("presence-")); }
    bool needsAuth() const { return isPrivate() || isPresence(); }

    // The member that channel_data names: "user_id" (text or integer) and an optional
    // "user_info" object. None when it names no usable user.
    std::optional<PresenceMember> presenceMember() const;
};

} // namespace velmio::devserver
