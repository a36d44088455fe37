#include "commands/realtime_cli_session.h"

#include "cli_context.h"
#include "config/app_config.h"
#include "services/api/api_client.h"
#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_channel_auth.h"

#include <QPointer>

#include <stdexcept>

namespace velmio::cli {

namespace {

// The QPointer becomes null if the ApiClient is destroyed while the service still runs, and the
// authoriser then answers nullopt instead of touching a dead client.
QCoro::Task<std::optional<QJsonValue>> authorize(QPointer<ApiClient> api, QString socketId,
                                                 QString channel) {
    if (!api)
        co_return std::nullopt;
    co_return co_await postChannelAuthorization(*api, std::move(socketId), std::move(channel));
}

AppConfig realtimeConfig(const CliContext& context) {
    AppConfig config = AppConfig::fromBuild();
    if (!context.isSet(RealtimeCliSession::realtimeOption))
        return config;
    const QUrl url(context.value(RealtimeCliSession::realtimeOption), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")))
        throw UsageError("--realtime must be a ws:// or wss:// URL");
    config.realtimeScheme = scheme;
    config.realtimeHost = url.host();
    config.realtimePort = url.port(scheme == QLatin1String("wss") ? 443 : 80);
    if (const QString error = config.validationError(); !error.isEmpty())
        throw UsageError(error.toStdString());
    return config;
}

} // namespace

QCoro::Task<RealtimeCliSession> RealtimeCliSession::open(CliContext& context) {
    AppConfig config = realtimeConfig(context);
    const ApiResponse me = co_await context.api().get(QStringLiteral("/api/mobile/auth/me"));
    const QJsonObject user = me.object().value(QLatin1String("user")).toObject();
    const auto userId = parsePusherId(user.value(QLatin1String("id")));
    // Without a usable user id the session is never built, so no socket opens for an unknown
    // account.
    if (!userId)
        throw std::runtime_error("the account answer has no user id");

    // The API client carries the token (the stored one or --token), so it authorises.
    QPointer<ApiClient> api = &context.api();
    RealtimeCliSession session;
    session.realtime = std::make_unique<RealtimeService>(
        std::move(config), [api](QString socketId, QString channel) {
            return authorize(api, std::move(socketId), std::move(channel));
        });
    session.userId = *userId;
    session.userName = user.value(QLatin1String("name")).toString();
    session.realtime->setUserId(*userId);
    co_return session;
}

} // namespace velmio::cli
