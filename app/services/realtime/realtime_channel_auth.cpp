/*
 * Gets channel authorisation from the server's REST endpoint for a socket id and channel name, and
 * reads the answer into auth text plus optional channel data. channelAuthThroughApi puts the API
 * client and token store, held as QPointers, inside a ChannelAuthRequest. Its coroutine checks
 * that both still exist and that a token is stored before posting.
 */
#include "services/realtime/realtime_channel_auth.h"

#include "services/api/api_client.h"
#include "services/auth/token_storage.h"
#include "services/realtime/pusher_frame.h"

#include <QJsonObject>
#include <QPointer>

namespace velmio {

namespace {

QCoro::Task<std::optional<QJsonValue>> postAuthorization(QPointer<ApiClient> api,
                                                         QPointer<TokenStorage> tokens,
                                                         QString socketId, QString channel) {
    // Either object may have been destroyed before the request runs; the result is then no answer.
    if (!api || !tokens)
        co_return std::nullopt;
    const std::optional<QString> token = co_await tokens->readToken();
    // api is checked again because reading the token suspends, and the client may be gone when it
    // resumes; an empty token counts as none.
    if (!token || token->isEmpty() || !api)
        co_return std::nullopt;
    // The client's request hook adds "Authorization: Bearer" from the same store.
    co_return co_await postChannelAuthorization(*api, std::move(socketId), std::move(channel));
}

} // namespace

QCoro::Task<QJsonValue> postChannelAuthorization(ApiClient& api, QString socketId,
                                                 QString channel) {
    const QString path = QStringLiteral("/api/mobile/broadcasting/auth");
    ApiRequestBody form = ApiRequestBody::form(
        {{QStringLiteral("socket_id"), socketId}, {QStringLiteral("channel_name"), channel}});
    const ApiResponse answer = co_await api.post(path, std::move(form));
    // Any failure of post leaves this coroutine as an exception.
    co_return answer.data;
}

std::optional<ChannelAuthorization> ChannelAuthorization::fromAnswer(const QJsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    const QJsonValue auth = object.value(QLatin1String("auth"));
    if (!auth.isString())
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("channel_data"));
    std::optional<QString> channelData;
    // A null or absent channel_data gives no value; other values become text, so a nested object
    // becomes compact JSON.
    if (!data.isNull() && !data.isUndefined())
        channelData = pusherText(data);
    return ChannelAuthorization{auth.toString(), channelData};
}

} // namespace velmio

namespace velmio {

ChannelAuthRequest channelAuthThroughApi(ApiClient* api, TokenStorage* tokens) {
    // The QPointer captures let each call notice when the client or store has been destroyed since
    // the function was made.
    return [api = QPointer(api), tokens = QPointer(tokens)](QString socketId, QString channel) {
        return postAuthorization(api, tokens, std::move(socketId), std::move(channel));
    };
}

} // namespace velmio
