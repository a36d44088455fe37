/*
 * Turns incoming Pusher text into a PusherFrame and normalises loose JSON values. event and
 * channel become text, "data" becomes an object whether it arrived nested or as JSON text, and
 * "user_id" becomes an optional integer id. Ids given as numbers or as decimal strings both pass
 * through the same text parser. sender then reconciles the server-named sender with the claim
 * inside the data.
 */
#include "services/realtime/pusher_frame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velmio {

namespace {

QJsonObject decodeData(const QJsonValue& data) {
    if (data.isObject())
        return data.toObject();
    // Numbers, arrays, null and an empty string all give an empty object.
    if (!data.isString() || data.toString().isEmpty())
        return {};
    // A data text that is not a JSON object counts as no data; it is not a bad frame.
    const QJsonDocument inner = QJsonDocument::fromJson(data.toString().toUtf8());
    return inner.isObject() ? inner.object() : QJsonObject{};
}

QString numberText(double number) {
    // Beyond this magnitude a double cannot hold every integer, so integral printing stops here;
    // for example 42.0 prints as "42", while 1.5 falls through to 17 significant digits.
    constexpr double maxExact = 9007199254740992.0; // 2^53
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= maxExact)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 17);
}

} // namespace

std::optional<PusherFrame> PusherFrame::decode(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Malformed JSON throws, while valid JSON that is not an object (an array, say) gives nullopt;
    // callers must handle both.
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject frame = document.object();
    return PusherFrame{pusherText(frame.value(QLatin1String("event"))),
                       pusherText(frame.value(QLatin1String("channel"))),
                       decodeData(frame.value(QLatin1String("data"))),
                       parsePusherId(frame.value(QLatin1String("user_id")))};
}

std::optional<qint64> PusherFrame::sender() const {
    const QJsonValue claimValue = data.value(QLatin1String("user_id"));
    const auto claim = parsePusherId(claimValue);
    // Without a server-named sender, the data's own claim is the answer, possibly none.
    if (!senderUserId)
        return claim;
    // A present but unparseable "user_id" also counts as disagreement: claim is none, which
    // differs from the server id. With a server id of 7, data "7" gives 7, data 8 gives none, and
    // no "user_id" gives 7.
    if (!claimValue.isUndefined() && claim != senderUserId)
        return std::nullopt;
    return senderUserId;
}

QString pusherText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

std::optional<qint64> parsePusherId(const QJsonValue& value) {
    if (value.isDouble() || value.isString())
        return parsePusherId(QStringView(pusherText(value)));
    return std::nullopt;
}

std::optional<qint64> parsePusherId(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Allows one leading sign; a bare "+" or "-" is rejected by the next check.
    qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Every character is already a digit here, so ok is false only when the value overflows
    // qint64, for example "9223372036854775808".
    const qint64 id = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace velmio
