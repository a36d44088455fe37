/*
 * Turns a channel authorization answer into its fields: none unless the body is an object with a
 * string `auth`. A `channel_data` that is absent or null leaves the data empty, and any other
 * value goes through pusherText.
 */
#include "services/realtime_channel_auth.h"

#include "services/pusher_frame.h"

#include <QJsonObject>

namespace velmio {

std::optional<ChannelAuthorization> ChannelAuthorization::fromAnswer(const QJsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue auth = object.value(QLatin1String("auth"));
    if (!auth.isString())
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("channel_data"));
    std::optional<QString> channelData;
    if (!data.isNull() && !data.isUndefined())
        channelData = pusherText(data);
    return ChannelAuthorization{auth.toString(), channelData};
}

} // namespace velmio
