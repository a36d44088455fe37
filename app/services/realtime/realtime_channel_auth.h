#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace velmio {

class ApiClient;
class TokenStorage;

// What the server's channel authorisation gave for one channel.
struct ChannelAuthorization {
    QString auth;
    std::optional<QString> channelData;

    // Reads an answer body: an object whose "auth" is a string. "channel_data" is kept as
    // text (a string as it is, another non-null value as its JSON). Empty otherwise.
    static std::optional<ChannelAuthorization> fromAnswer(const QJsonValue& body);
};

// Sends the authorisation request of one channel for one socket id. Gives no value when
// no API token is stored; throws when the request fails; otherwise gives the answer body
// (decoded JSON, or a string for a body that is not JSON).
using ChannelAuthRequest =
    std::function<QCoro::Task<std::optional<QJsonValue>>(QString socketId, QString channelName)>;

// The form post of "socket_id" and "channel_name" to "/api/mobile/broadcasting/auth"; the
// API client adds its token. Gives the decoded answer body; throws ApiError on failure.
QCoro::Task<QJsonValue> postChannelAuthorization(ApiClient& api, QString socketId, QString channel);

// The authorisation through the server's REST interface: a form post of "socket_id" and
// "channel_name" to "/api/mobile/broadcasting/auth" with the stored API token, so the API
// client's base URL, headers, time limits and 401 handling apply.
ChannelAuthRequest channelAuthThroughApi(ApiClient* api, TokenStorage* tokens);

} // namespace velmio
