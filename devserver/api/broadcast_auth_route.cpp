/*
 * Answers realtime subscription requests by reading socket_id and channel_name from a form body
 * and checking their shape. It then asks the channel authorizer whether the caller may join and
 * returns a signature from the current signer. The signer comes from a function called on each
 * request, so a signer that becomes available later is picked up. Presence channels also get
 * channel_data describing the member, which is signed together with the socket and channel.
 */
#include "api/broadcast_auth_route.h"

#include "api/api_context.h"
#include "api/room_views.h"
#include "auth/channel_authorizer.h"
#include "events/change_notifier.h"
#include "realtime/channel_signer.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonDocument>

namespace velmio::devserver {

// Presence is reported every minute; older reports are of copies that have gone.
bool BroadcastAuthRoute::isAway(qint64 userId) const {
    // The cutoff is 180 seconds before now, written in the clock's text format, and the settings
    // store compares reports against it.
    const QString since = Clock::format(context_.clock.now().addSecs(-180));
    return context_.stores.settings.isAway(userId, since);
}

void BroadcastAuthRoute::install(RouteTable& table) {
    table.user(QStringLiteral("POST"), QStringLiteral("/api/mobile/broadcasting/auth"),
               [this](HttpRequest& r, const Caller& c) { return authorize(r, c); });
}

HttpReply BroadcastAuthRoute::authorize(HttpRequest& request, const Caller& caller) {
    const QUrlQuery form = request.formBody();
    const QString socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
    const QString channel = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
    if (!ChannelSigner::isValidSocketId(socketId) || !ChannelSigner::isValidChannelName(channel))
        throw HttpError::unprocessable(QStringLiteral("socket_id か channel_name が不正です。"));
    if (!authorizer_.mayJoin(caller.user.id, channel))
        throw HttpError::forbidden(QStringLiteral("このチャンネルには参加できません。"));
    const ChannelSigner* signer = signer_();
    if (signer == nullptr)
        throw HttpError::forbidden(QStringLiteral("リアルタイム接続は利用できません。"));
    // The grant is recorded with the caller's token for both kinds of channel, before either reply
    // is built.
    context_.notifier.channelGranted(socketId, channel, caller.user.id, caller.tokenId);
    if (!channel.startsWith(QLatin1String("presence-")))
        return HttpReply::json({{QStringLiteral("auth"), signer->sign(socketId, channel)}});
    const QJsonObject member{
        {QStringLiteral("user_id"), caller.user.id},
        {QStringLiteral("user_info"),
         QJsonObject{{QStringLiteral("name"), caller.user.name},
                     {QStringLiteral("avatar_url"), RoomViews(context_).avatarUrl(caller.user)},
                     {QStringLiteral("away"), isAway(caller.user.id)}}}};
    // The same compact text is both signed and returned, so the client has to pass it on unchanged
    // for the signature to match.
    const QString channelData =
        QString::fromUtf8(QJsonDocument(member).toJson(QJsonDocument::Compact));
    return HttpReply::json({{QStringLiteral("auth"), signer->sign(socketId, channel, channelData)},
                            {QStringLiteral("channel_data"), channelData}});
}

} // namespace velmio::devserver
