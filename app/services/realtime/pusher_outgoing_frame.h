#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmio {

// A frame the client sends. Keys are written in a fixed order ("event", "channel", "data",
// and the data fields in the order given), which a QJsonObject would sort away.
struct PusherOutgoingFrame {
    using Fields = QList<std::pair<QString, QJsonValue>>;

    QString event;
    std::optional<QString> channel;
    Fields data;

    QString toJson() const;

    static PusherOutgoingFrame ping();
    static PusherOutgoingFrame subscribe(const QString& channel, const QString& auth,
                                         const std::optional<QString>& channelData);
    static PusherOutgoingFrame unsubscribe(const QString& channel);
    static PusherOutgoingFrame clientStatus(qint64 userId, const QString& deviceId, bool away);
    static PusherOutgoingFrame clientTyping(qint64 roomId, qint64 userId, const QString& userName);
};

} // namespace velmio
