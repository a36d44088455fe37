/*
 * Produces and checks the auth strings of private and presence subscriptions with the app secret.
 * sign builds the payload, computes its HMAC and prefixes the key. verify signs again and compares
 * in constant time. authorization checks its inputs and, for presence channels, also builds the
 * channel_data it signs.
 */
#include "realtime/channel_signer.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace velmio::devserver {

namespace {

// Compares without an early exit, so the time taken does not tell how much of a guess matched.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

ChannelSigner::ChannelSigner(QString appKey, QByteArray appSecret)
    : m_appKey(std::move(appKey))
    , m_appSecret(std::move(appSecret)) {}

QString ChannelSigner::sign(const QString& socketId, const QString& channel,
                            const QString& channelData) const {
    QByteArray payload = socketId.toUtf8() + ':' + channel.toUtf8();
    // An empty channelData leaves the payload as socket id and channel alone; for example, socket
    // 1.2 on private-a signs "1.2:private-a".
    if (!channelData.isEmpty())
        payload += ':' + channelData.toUtf8();
    const QByteArray mac =
        QMessageAuthenticationCode::hash(payload, m_appSecret, QCryptographicHash::Sha256);
    return m_appKey + QLatin1Char(':') + QString::fromLatin1(mac.toHex());
}

bool ChannelSigner::verify(const QString& auth, const QString& socketId, const QString& channel,
                           const QString& channelData) const {
    // The expected auth is recomputed from the given channel_data text, so it must match the
    // signed text byte for byte.
    return equalInConstantTime(auth.toUtf8(), sign(socketId, channel, channelData).toUtf8());
}

std::optional<QJsonObject> ChannelSigner::authorization(const QString& socketId,
                                                        const QString& channel, qint64 userId,
                                                        const QJsonObject& userInfo) const {
    if (!isValidSocketId(socketId) || !isValidChannelName(channel))
        return std::nullopt;
    // Every channel without the presence- prefix is signed without channel_data.
    if (!channel.startsWith(QLatin1String("presence-")))
        return QJsonObject{{QStringLiteral("auth"), sign(socketId, channel)}};
    // The compact JSON text is both signed and returned as is, so the client receives exactly the
    // bytes the signature covers.
    const QString channelData =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("user_id"), userId},
                                                    {QStringLiteral("user_info"), userInfo}})
                              .toJson(QJsonDocument::Compact));
    return QJsonObject{{QStringLiteral("auth"), sign(socketId, channel, channelData)},
                       {QStringLiteral("channel_data"), channelData}};
}

bool ChannelSigner::isValidSocketId(const QString& socketId) {
    // The static pattern is compiled once, and anchoredPattern makes it match the whole string, so
    // "1.2x" is rejected.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,20}\\.[0-9]{1,20}")));
    return pattern.match(socketId).hasMatch();
}

bool ChannelSigner::isValidChannelName(const QString& channel) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[-A-Za-z0-9_=@,.;]{1,200}")));
    return pattern.match(channel).hasMatch();
}

} // namespace velmio::devserver
