/*
 * Builds outgoing Pusher frames and writes them as compact JSON by hand so that key order is kept.
 * The factory functions fill in the event, an optional channel and ordered data fields. toJson
 * then joins members whose values are produced by valueText.
 */
#include "services/realtime/pusher_outgoing_frame.h"

#include "services/realtime/realtime_channels.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmio {

namespace {

// One JSON value as compact text (QJsonDocument only writes arrays and objects).
QString valueText(const QJsonValue& value) {
    // Wrapping the value in a one-element array lets QJsonDocument serialise scalars; mid then
    // strips the brackets, so ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString member(const QString& key, const QString& valueJson) {
    // Keys also go through valueText, so they are quoted and escaped the same way as string
    // values.
    return valueText(key) + QLatin1Char(':') + valueJson;
}

} // namespace

QString PusherOutgoingFrame::toJson() const {
    QStringList dataMembers;
    dataMembers.reserve(data.size());
    // Duplicate keys are written as given, with no merging.
    for (const auto& [key, value] : data)
        dataMembers.append(member(key, valueText(value)));

    QStringList members{member(QStringLiteral("event"), valueText(event))};
    // Protocol frames such as ping and subscribe have no channel; the member is left out entirely
    // rather than written as null.
    if (channel)
        members.append(member(QStringLiteral("channel"), valueText(*channel)));
    // "data" is always written, as {} when there are no fields; ping gives
    // {"event":"pusher:ping","data":{}}.
    members.append(
        member(QStringLiteral("data"),
               QLatin1Char('{') + dataMembers.join(QLatin1Char(',')) + QLatin1Char('}')));
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

PusherOutgoingFrame PusherOutgoingFrame::ping() {
    return {QStringLiteral("pusher:ping"), std::nullopt, {}};
}

PusherOutgoingFrame PusherOutgoingFrame::subscribe(const QString& channel, const QString& auth,
                                                   const std::optional<QString>& channelData) {
    Fields fields{{QStringLiteral("channel"), channel}, {QStringLiteral("auth"), auth}};
    // channel_data is added only when the caller supplies one.
    if (channelData)
        fields.append({QStringLiteral("channel_data"), *channelData});
    return {QStringLiteral("pusher:subscribe"), std::nullopt, fields};
}

PusherOutgoingFrame PusherOutgoingFrame::unsubscribe(const QString& channel) {
    return {
        QStringLiteral("pusher:unsubscribe"), std::nullopt, {{QStringLiteral("channel"), channel}}};
}

PusherOutgoingFrame PusherOutgoingFrame::clientStatus(qint64 userId, const QString& deviceId,
                                                      bool away) {
    // Unlike the pusher: protocol frames, client events name a channel; the status goes to the
    // app-wide presence channel.
    return {QStringLiteral("client-status"),
            RealtimeChannels::online(),
            {{QStringLiteral("user_id"), userId},
             {QStringLiteral("device_id"), deviceId},
             {QStringLiteral("away"), away}}};
}

PusherOutgoingFrame PusherOutgoingFrame::clientTyping(qint64 roomId, qint64 userId,
                                                      const QString& userName) {
    return {QStringLiteral("client-typing"),
            RealtimeChannels::room(roomId),
            {{QStringLiteral("user_id"), userId}, {QStringLiteral("user_name"), userName}}};
}

} // namespace velmio
