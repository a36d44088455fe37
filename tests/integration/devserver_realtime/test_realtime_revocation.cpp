// The local server's realtime rights: signatures come from a secret nobody else knows,
// taking a right away (removal from a room, sign-out) ends the subscriptions it opened, and
// who is online is told only to the people of the same tenants.
#include "devserver_fixture.h"
#include "pusher_test_client.h"
#include "realtime/channel_signer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using velmio::devserver::ChannelSigner;
using velmio::test::DevServerFixture;
using velmio::test::PusherTestClient;

namespace {

const QString appKey = QStringLiteral("7cb5c7833e46220067325bbe50437edf");
const QString tenantPath = QStringLiteral("/api/mobile/velmio");

// Posts socket_id and channel_name as a form-encoded body with the user's token and returns the
// reply's "auth" field; a reply without that field yields an empty string, which is how a refused
// request shows up to callers.
QString authOf(DevServerFixture& server, const QString& token, const QString& socketId,
               const QString& channel) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("socket_id"), socketId);
    form.addQueryItem(QStringLiteral("channel_name"), channel);
    return server
        .requestRaw("POST", QStringLiteral("/api/mobile/broadcasting/auth"), token,
                    form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded")
        .json()
        .value(QStringLiteral("auth"))
        .toString();
}

// Reads user.id from the signed-in user's own record; if either key is absent the lookup yields 0.
qint64 userId(DevServerFixture& server, const QString& token) {
    return server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
        .json()[QStringLiteral("user")][QStringLiteral("id")]
        .toInteger();
}

} // namespace

// One dev server and the alice and bob tokens are shared by every test function; each test opens
// its own sockets and rooms, so the functions do not depend on each other's sockets.
class TestRealtimeRevocation : public QObject {
    Q_OBJECT

    DevServerFixture server; // started without --app-secret
    QString alice;
    QString bob;
    // Used to build bob's "private-user.<id>" channel name and, as a string, to find him in
    // presence member lists.
    qint64 bobId = 0;

    // Keeps the server's websocket host and port but replaces the path with "/app/" followed by
    // appKey, the form the socket server is reached under.
    QUrl socketUrl() const {
        QUrl url = server.webSocketUrl();
        url.setPath(QStringLiteral("/app/") + appKey);
        return url;
    }

    // A socket of `token`'s user, subscribed to `channel` with the server's signature.
    std::unique_ptr<PusherTestClient> subscribed(const QString& token, const QString& channel) {
        // The greeting is awaited first because it carries the socket id, and the signature is
        // made for that id; either failure returns nullptr, so callers only QVERIFY the pointer.
        auto client = std::make_unique<PusherTestClient>(socketUrl());
        if (!client->waitGreeting())
            return nullptr;
        client->subscribe(channel, authOf(server, token, client->socketId(), channel));
        if (!client->take(QStringLiteral("pusher_internal:subscription_succeeded"), channel))
            return nullptr;
        return client;
    }

    // A socket of `token`'s user on "presence-online"; `members` gets the member list.
    std::unique_ptr<PusherTestClient> joinOnline(const QString& token, QJsonObject& members) {
        const QString channel = QStringLiteral("presence-online");
        auto client = std::make_unique<PusherTestClient>(socketUrl());
        if (!client->waitGreeting())
            return nullptr;
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("socket_id"), client->socketId());
        form.addQueryItem(QStringLiteral("channel_name"), channel);
        // The whole reply is kept rather than just "auth" because a presence subscription also
        // sends the "channel_data" the server signed along with it.
        const QJsonObject signature =
            server
                .requestRaw("POST", QStringLiteral("/api/mobile/broadcasting/auth"), token,
                            form.toString(QUrl::FullyEncoded).toUtf8(),
                            "application/x-www-form-urlencoded")
                .json();
        client->subscribe(channel, signature.value(QStringLiteral("auth")).toString(),
                          signature.value(QStringLiteral("channel_data")).toString());
        const auto joined =
            client->take(QStringLiteral("pusher_internal:subscription_succeeded"), channel);
        if (!joined)
            return nullptr;
        // Overwritten on each successful join, so after several calls `members` holds the view of
        // the latest user to join; it is left untouched on failure.
        members = joined->data.value(QStringLiteral("presence")).toObject();
        return client;
    }

    // A new group of alice's with bob in it.
    qint64 groupWithBob() {
        // The current time in milliseconds goes into the name so each call, one per data row,
        // makes a distinct room; a reply without room.id gives 0, which callers reject with roomId
        // > 0.
        const auto reply = server.request(
            "POST", tenantPath + QStringLiteral("/rooms"), alice,
            {{QStringLiteral("name"),
              QStringLiteral("revocation %1").arg(QDateTime::currentMSecsSinceEpoch())},
             {QStringLiteral("member_user_ids"), QJsonArray{bobId}}});
        return reply.json()[QStringLiteral("room")][QStringLiteral("id")].toInteger();
    }

private Q_SLOTS:
    void initTestCase() {
        DevServerFixture::Options options;
        // Without the realtime option there is no socket server to connect to; a failed start
        // stops the whole case with the server's own error text.
        options.realtime = true;
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
        alice = server.signIn(QStringLiteral("alice@velmio.test"));
        bob = server.signIn(QStringLiteral("bob@velmio.test"));
        QVERIFY(!alice.isEmpty() && !bob.isEmpty());
        // Fetched once here because several channel names and member checks need bob's numeric id.
        bobId = userId(server, bob);
    }

    void theOnceBuiltInKeySignsNothing() {
        PusherTestClient client(socketUrl());
        QVERIFY(client.waitGreeting());
        const QString channel = QStringLiteral("private-user.%1").arg(bobId);
        // Signs with a fixed key written into the test; the server must answer with pusher:error
        // code 4009 and never confirm the subscription, which holds only while its own secret
        // differs from that key.
        const ChannelSigner forger(appKey, QByteArrayLiteral("velmio-dev-secret-change-me"));
        client.subscribe(channel, forger.sign(client.socketId(), channel));
        const auto refused = client.take(QStringLiteral("pusher:error"));
        QVERIFY(refused);
        QCOMPARE(refused->data.value(QStringLiteral("code")).toInt(), 4009);
        QVERIFY(!client.hasPending(QStringLiteral("pusher_internal:subscription_succeeded")));
    }

    // Fresh databases get secrets of their own; a kept one keeps its secret across starts.
    void eachDatabaseHasItsOwnSecret() {
        // The kept database lives in a temporary directory, so both starts with `kept` open the
        // same file and it is deleted when the test ends.
        QTemporaryDir dir;
        DevServerFixture::Options kept;
        kept.realtime = true;
        kept.extraArguments = {QStringLiteral("--db"), dir.filePath(QStringLiteral("kept.sqlite"))};
        // Starts a separate server for each call and signs bob's private channel for the fixed
        // socket id "1.1"; with socket and channel the same every time, two signatures are equal
        // exactly when the two servers hold the same secret. A failed start gives an empty string.
        const auto signature = [&](const DevServerFixture::Options& options) {
            DevServerFixture other;
            if (!other.start(options))
                return QString();
            const QString token = other.signIn(QStringLiteral("bob@velmio.test"));
            return authOf(other, token, QStringLiteral("1.1"),
                          QStringLiteral("private-user.%1").arg(bobId));
        };
        const QString first = signature(kept);
        QVERIFY(!first.isEmpty());
        // A second start on the same file must reproduce the signature, so the secret is stored in
        // the database rather than chosen per start.
        QCOMPARE(signature(kept), first);
        DevServerFixture::Options fresh;
        fresh.realtime = true;
        const QString freshOne = signature(fresh);
        const QString freshTwo = signature(fresh);
        QVERIFY(!freshOne.isEmpty() && !freshTwo.isEmpty());
        // Two servers without --db must differ from the kept one and from each other.
        QVERIFY(freshOne != first);
        QVERIFY(freshOne != freshTwo);
    }

    void removalFromARoomEndsItsSubscription_data() {
        QTest::addColumn<bool>("leaves");
        // Row false: alice as owner removes bob; row true: bob calls the same DELETE route with
        // his own token.
        QTest::newRow("removed by the owner") << false;
        QTest::newRow("leaves by themselves") << true;
    }

    void removalFromARoomEndsItsSubscription() {
        QFETCH(bool, leaves);
        const qint64 roomId = groupWithBob();
        QVERIFY(roomId > 0);
        const QString channel = QStringLiteral("private-room.%1").arg(roomId);
        const auto bobSocket = subscribed(bob, channel);
        QVERIFY(bobSocket);
        // Taken while bob is still a member, to be replayed after the removal.
        const QString oldAuth = authOf(server, bob, bobSocket->socketId(), channel);

        const auto removed = server.request(
            "DELETE", tenantPath + QStringLiteral("/rooms/%1/members/%2").arg(roomId).arg(bobId),
            leaves ? bob : alice);
        QCOMPARE(removed.status, 204);
        // Ending the membership is reported on bob's already open socket as pusher:error 4009.
        const auto notice = bobSocket->take(QStringLiteral("pusher:error"));
        QVERIFY(notice);
        QCOMPARE(notice->data.value(QStringLiteral("code")).toInt(), 4009);

        // No more of the room's events, and the old signature does not open it again.
        QCOMPARE(server
                     .request("POST", tenantPath + QStringLiteral("/rooms/%1/messages").arg(roomId),
                              alice, {{QStringLiteral("body"), QStringLiteral("after removal")}})
                     .status,
                 201);
        // The replayed signature is still the one the server issued for this socket and channel,
        // yet it must now be refused.
        bobSocket->subscribe(channel, oldAuth);
        QVERIFY(bobSocket->take(QStringLiteral("pusher:error")));
        QVERIFY(bobSocket->sync());
        // Neither the message posted after the removal nor a fresh subscription confirmation may
        // reach bob.
        QVERIFY(!bobSocket->hasPending(QStringLiteral("message.sent"), channel));
        QVERIFY(!bobSocket->hasPending(QStringLiteral("pusher_internal:subscription_succeeded"),
                                       channel));
    }

    // frank is in "hoshizora" only, bob in "velmio" only, alice in both: frank and bob never
    // learn of each other on the one presence channel, alice sees both.
    void presenceShowsOnlyThePeopleOfOnesTenants() {
        const QString frank = server.signIn(QStringLiteral("frank@velmio.test"));
        QVERIFY(!frank.isEmpty());
        const QString frankId = QString::number(userId(server, frank));
        const QString bobKey = QString::number(bobId);
        const QString online = QStringLiteral("presence-online");
        // Presence ids arrive as strings, so numeric ids are compared as QString::number: an id of
        // 7 matches "7".
        const auto ids = [](const QJsonObject& members) {
            QStringList list;
            for (const auto& id : members.value(QStringLiteral("ids")).toArray())
                list.append(id.toString());
            return list;
        };

        QJsonObject members;
        const auto frankSocket = joinOnline(frank, members);
        QVERIFY(frankSocket);
        // Now holds bob's view: frank must be absent, and "count" must equal the listed ids, so a
        // hidden member is not counted either.
        auto bobSocket = joinOnline(bob, members);
        QVERIFY(bobSocket);
        QVERIFY(!ids(members).contains(frankId));
        QCOMPARE(members.value(QStringLiteral("count")).toInt(), ids(members).size());
        // alice shares a tenant with each of them, so her view lists both.
        const auto aliceSocket = joinOnline(alice, members);
        QVERIFY(aliceSocket);
        QVERIFY(ids(members).contains(frankId) && ids(members).contains(bobKey));

        // A client event from bob on the shared channel; alice, who shares his tenant, must
        // receive it.
        bobSocket->sendEvent(QStringLiteral("client-status"), online,
                             {{QStringLiteral("user_id"), bobId},
                              {QStringLiteral("device_id"), QStringLiteral("d")},
                              {QStringLiteral("away"), true}});
        QVERIFY(aliceSocket->take(QStringLiteral("client-status"), online));
        // Destroying the client closes bob's socket, which alice sees as member_removed carrying
        // his id as a string.
        bobSocket.reset();
        const auto left = aliceSocket->take(QStringLiteral("pusher_internal:member_removed"));
        QVERIFY(left);
        QCOMPARE(left->data.value(QStringLiteral("user_id")).toString(), bobKey);

        // frank heard of alice coming, and of nothing of bob's.
        QVERIFY(frankSocket->sync());
        // Exactly one member_added for frank, alice's; bob's status event and his leaving must not
        // reach him.
        QVERIFY(frankSocket->take(QStringLiteral("pusher_internal:member_added"), online));
        QVERIFY(!frankSocket->hasPending(QStringLiteral("pusher_internal:member_added")));
        QVERIFY(!frankSocket->hasPending(QStringLiteral("pusher_internal:member_removed")));
        QVERIFY(!frankSocket->hasPending(QStringLiteral("client-status")));
    }

    void signOutClosesTheSocketsItsTokenOpened() {
        const QString session = server.signIn(QStringLiteral("bob@velmio.test"));
        QVERIFY(!session.isEmpty());
        // Two sockets of the same user on the same channel, one opened with the new session's
        // token and one with the original bob token.
        const auto closing = subscribed(session, QStringLiteral("private-user.%1").arg(bobId));
        const auto staying = subscribed(bob, QStringLiteral("private-user.%1").arg(bobId));
        QVERIFY(closing && staying);

        // Logging out revokes only the `session` token: its socket is closed with code 4009 while
        // the other stays open.
        QCOMPARE(server.request("POST", QStringLiteral("/api/mobile/auth/logout"), session).status,
                 200);
        QVERIFY(closing->waitClosed());
        QCOMPARE(closing->closeCode(), 4009);
        // Another session of the same user keeps its socket.
        QVERIFY(staying->sync());
        QVERIFY(staying->isOpen());
    }
};

// No GUI application object is needed; QTest runs the private slots in declaration order.
QTEST_GUILESS_MAIN(TestRealtimeRevocation)
#include "test_realtime_revocation.moc"
