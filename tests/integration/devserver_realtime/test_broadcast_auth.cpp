/*
 * Exercises the local server's channel authorisation endpoint over HTTP. The server starts once
 * with realtime enabled and a known app secret, two seeded users sign in, and form-encoded
 * socket_id and channel_name pairs are posted with each user's token. Every accepted answer is
 * checked with a ChannelSigner built here from appKey and the same secret, so it only verifies if
 * the server signed that exact socket id, channel and channel data. A table of token and channel
 * pairs fixes the status of each request: 200, 401, 403 or 422.
 */
#include "devserver_fixture.h"
#include "realtime/channel_signer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using velmio::devserver::ChannelSigner;
using velmio::test::DevServerFixture;

namespace {

const QString appKey = QStringLiteral("7cb5c7833e46220067325bbe50437edf");
// Handed to the server through --app-secret in initTestCase and to the local signer, so both sides
// sign with the same bytes.
const QString appSecret = QStringLiteral("broadcast-auth-test-secret");

} // namespace

// The channel authorisation of the local server, with its WebSocket side running.
class TestBroadcastAuth : public QObject {
    Q_OBJECT
private:
    DevServerFixture server;

    // Builds a body such as socket_id=123.456&channel_name=private-room.12; FullyEncoded
    // percent-encodes characters like the space in "private room" instead of sending them raw.
    DevServerFixture::Reply authorize(const QString& token, const QString& socketId,
                                      const QString& channel) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("socket_id"), socketId);
        form.addQueryItem(QStringLiteral("channel_name"), channel);
        return server.requestRaw("POST", QStringLiteral("/api/mobile/broadcasting/auth"), token,
                                 form.toString(QUrl::FullyEncoded).toUtf8(),
                                 "application/x-www-form-urlencoded");
    }

    QJsonObject me(const QString& token) {
        return server.request("GET", QStringLiteral("/api/mobile/auth/me"), token).json();
    }

private Q_SLOTS:
    // A failure here aborts every test function, and QVERIFY2 prints the fixture's error text to
    // say why the server did not start.
    void initTestCase() {
        DevServerFixture::Options options;
        options.realtime = true;
        options.extraArguments = {QStringLiteral("--app-secret"), appSecret};
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
    }

    void signsOnlyWhatTheUserMayJoin() {
        const QString alice = server.signIn(QStringLiteral("alice@velmio.test"));
        const QString erin = server.signIn(QStringLiteral("erin@velmio.test"));
        QVERIFY(!alice.isEmpty() && !erin.isEmpty());
        const QJsonObject aliceMe = me(alice);
        const qint64 aliceId = aliceMe[QStringLiteral("user")][QStringLiteral("id")].toInteger();
        const qint64 erinId = me(erin)[QStringLiteral("user")][QStringLiteral("id")].toInteger();
        const QString tenant =
            aliceMe[QStringLiteral("tenants")][0][QStringLiteral("code")].toString();
        // A room of alice's that erin is not in.
        const QJsonArray aliceRooms =
            server.request("GET", QStringLiteral("/api/mobile/%1/rooms").arg(tenant), alice)
                .json()[QStringLiteral("rooms")]
                .toArray();
        // Stays 0 when no room has that name, and the check below then fails instead of probing
        // private-room.0.
        qint64 roomId = 0;
        for (const auto& room : aliceRooms) {
            if (room[QStringLiteral("name")].toString() == QStringLiteral("開発"))
                roomId = room[QStringLiteral("id")].toInteger();
        }
        QVERIFY(roomId > 0);
        const QString room = QStringLiteral("private-room.%1").arg(roomId);
        const QString aliceChannel = QStringLiteral("private-user.%1").arg(aliceId);

        // An empty token gets 401 whatever the channel. Well-formed channels the user may not join
        // get 403: another user's channel, a room id alice has no access to, a malformed id
        // suffix, a presence variant of a room, and a name without a private- or presence- prefix.
        // presence-online is open to any signed-in user.
        const struct {
            QString token;
            QString channel;
            int status;
        } cases[] = {
            {alice, room, 200},
            {erin, room, 403},
            {alice, aliceChannel, 200},
            {erin, aliceChannel, 403},
            {erin, QStringLiteral("presence-online"), 200},
            {alice, QStringLiteral("private-room.999999"), 403},
            {alice, QStringLiteral("private-room.1x"), 403},
            {alice, QStringLiteral("presence-room.1"), 403},
            {alice, QStringLiteral("updates"), 403},
            {QString(), room, 401},
        };
        // Rebuilt from the same key and secret the server was given, so a passing verify means the
        // server signed this socket id, channel and channel data.
        const ChannelSigner signer(appKey, appSecret.toUtf8());
        for (const auto& c : cases) {
            const auto reply = authorize(c.token, QStringLiteral("123.456"), c.channel);
            QVERIFY2(reply.status == c.status,
                     qPrintable(c.channel + QLatin1Char(' ') + QString::number(reply.status)));
            if (c.status != 200)
                continue;
            const QJsonObject body = reply.json();
            const QString channelData = body[QStringLiteral("channel_data")].toString();
            QVERIFY(signer.verify(body[QStringLiteral("auth")].toString(),
                                  QStringLiteral("123.456"), c.channel, channelData));
            // Presence answers carry channel_data, which the signature covers, and private answers
            // carry none.
            QCOMPARE(channelData.isEmpty(), !c.channel.startsWith(QLatin1String("presence-")));
        }

        // A second presence request, made to read what the server put into channel_data: it is
        // JSON text that must be parsed again.
        const QJsonObject presence =
            authorize(erin, QStringLiteral("123.456"), QStringLiteral("presence-online")).json();
        const QJsonObject member =
            QJsonDocument::fromJson(presence[QStringLiteral("channel_data")].toString().toUtf8())
                .object();
        // The member's id must be the token's own user, here erin's id from /me.
        QCOMPARE(member[QStringLiteral("user_id")].toInteger(), erinId);
        const QJsonObject info = member[QStringLiteral("user_info")].toObject();
        QVERIFY(!info[QStringLiteral("name")].toString().isEmpty());
        QVERIFY(info[QStringLiteral("avatar_url")].toString().startsWith(QLatin1String("http")));
        QCOMPARE(info[QStringLiteral("away")], QJsonValue(false));

        // 422 marks malformed input, such as a socket id without a dot or a channel name with a
        // space, as opposed to 403 for well-formed channels that are refused.
        QCOMPARE(authorize(alice, QStringLiteral("123"), room).status, 422);
        QCOMPARE(authorize(alice, QStringLiteral("1.2"), QStringLiteral("private room")).status,
                 422);
    }
};

QTEST_GUILESS_MAIN(TestBroadcastAuth)
#include "test_broadcast_auth.moc"
