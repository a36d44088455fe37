#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmio {

// An incoming Pusher frame after decoding: event name, channel ("" when absent) and the
// data object ("data" may arrive as JSON text or as an object; anything else is empty).
struct PusherFrame {
    QString event;
    QString channel;
    QJsonObject data;
    // On presence channels the server names the sender of a client event here; what the
    // sender wrote into "data" is only its own claim.
    std::optional<qint64> senderUserId;

    // The sender of a client event: the one the server names where it does (a "user_id" in
    // the data must then agree), else the data's own "user_id", which is only the sender's
    // claim. None when they disagree or neither names one.
    std::optional<qint64> sender() const;

    // Empty when the text is JSON but not an object. Throws std::runtime_error when the
    // text is not JSON at all.
    static std::optional<PusherFrame> decode(const QString& text);
};

// The text form of a JSON value: strings as they are, integral numbers without a fraction,
// objects and arrays as compact JSON, null and absent as "".
QString pusherText(const QJsonValue& value);

// A user or room id given as a number or as decimal text.
std::optional<qint64> parsePusherId(const QJsonValue& value);
std::optional<qint64> parsePusherId(QStringView text);

} // namespace velmio
