#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio::devserver {

// Signs a channel subscription for the realtime server (HMAC with the app secret).
// The channel authorisation route asks it only after ChannelAuthorizer allowed the join.
class ChannelSigner {
public:
    virtual ~ChannelSigner() = default;
    // The answer body ({"auth": …, "channel_data": …}); none refuses.
    virtual std::optional<QJsonObject> sign(const QString& socketId, const QString& channel,
                                            qint64 userId, const QJsonObject& userInfo) = 0;
};

} // namespace velmio::devserver
