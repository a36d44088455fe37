/*
 * Integration tests of PusherServer speaking the Pusher WebSocket protocol to raw PusherTestClient
 * sockets on a local port. init() starts a fresh server with a fixed key and secret for each test
 * function and cleanup() destroys it; tests that need other options call startServer again, which
 * replaces it. Clients are greeted before use, subscriptions are signed with the server's own
 * signer, and sync() runs before any check that something did not arrive. The cases cover
 * greeting, key checks, per-address bounds, idle time-out, signatures, presence membership,
 * simulated members, client events, event naming and malformed frames.
 */
#include "pusher_test_client.h"
#include "realtime/pusher_server.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>

using velmio::devserver::EventNameStyle;
using velmio::devserver::PusherServer;
using velmio::devserver::PusherServerOptions;
using velmio::test::PusherTestClient;
using namespace std::chrono_literals;

namespace {

const QString appKey = QStringLiteral("7cb5c7833e46220067325bbe50437edf");
const QByteArray appSecret = "test-secret";

// Compact JSON keeps the signed text and the sent text identical. QJsonObject orders its keys, so
// presenceData("7", "Bob") gives {"user_id":7,"user_info":{"away":false,"name":"Bob"}}, with the
// id as a number.
QString presenceData(const QString& userId, const QString& name) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("user_id"), userId.toInt()},
                                  {QStringLiteral("user_info"),
                                   QJsonObject{{QStringLiteral("name"), name},
                                               {QStringLiteral("away"), false}}}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

class TestPusherServer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PusherServer> m_server;

    // Options come by value, and the fixed key and secret overwrite whatever the caller set.
    // Assigning m_server destroys the server that init() started.
    void startServer(PusherServerOptions options = {}) {
        options.appKey = appKey;
        options.appSecret = appSecret;
        m_server = std::make_unique<PusherServer>(options);
        QVERIFY(m_server->listen());
    }

    // The path carries the app key the server checks, and the query mirrors what a protocol-7
    // client library sends.
    QUrl urlFor(const QString& key) const {
        QUrl url = m_server->baseUrl();
        url.setPath(QStringLiteral("/app/") + key);
        url.setQuery(QStringLiteral("protocol=7&client=test&version=1.0.0&flash=false"));
        return url;
    }

    // A client that has been greeted, or null.
    std::unique_ptr<PusherTestClient> connectClient() {
        auto client = std::make_unique<PusherTestClient>(urlFor(appKey));
        return client->waitGreeting() ? std::move(client) : nullptr;
    }

    // Signatures come from the server's own signer, so they carry its key and secret; private
    // channels pass empty channelData.
    QString sign(const PusherTestClient& client, const QString& channel,
                 const QString& channelData = {}) const {
        return m_server->signer().sign(client.socketId(), channel, channelData);
    }

    // True only once subscription_succeeded for this channel arrives; an error frame is left
    // pending in the client.
    bool joinPrivate(PusherTestClient& client, const QString& channel) {
        client.subscribe(channel, sign(client, channel));
        return client.take(QStringLiteral("pusher_internal:subscription_succeeded"), channel)
            .has_value();
    }

    // The member's name becomes "user " plus the id, e.g. "user 2". On success this returns the
    // "presence" object of the confirmation, which holds count, ids and hash.
    std::optional<QJsonObject> joinPresence(PusherTestClient& client, const QString& channel,
                                            const QString& userId) {
        const QString data = presenceData(userId, QStringLiteral("user ") + userId);
        client.subscribe(channel, sign(client, channel, data), data);
        const auto ok =
            client.take(QStringLiteral("pusher_internal:subscription_succeeded"), channel);
        if (!ok)
            return std::nullopt;
        return ok->data.value(QStringLiteral("presence")).toObject();
    }

private Q_SLOTS:
    // Each test function gets a fresh server and cleanup destroys it, so no sockets, channels or
    // members carry over.
    void init() { startServer(); }
    void cleanup() { m_server.reset(); }

    void greetsWithSocketIdAndActivityTimeout() {
        // Not made with connectClient, so the greeting is taken here and its raw frame can be
        // inspected.
        auto first = std::make_unique<PusherTestClient>(urlFor(appKey));
        const auto greeting = first->take(QStringLiteral("pusher:connection_established"));
        QVERIFY(greeting);
        // data arrives as a JSON string that wraps the object, not as an object.
        QVERIFY2(greeting->rawData.isString(), "event data is JSON text");
        const QString socketId = greeting->data.value(QStringLiteral("socket_id")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+$")).match(socketId).hasMatch());
        QCOMPARE(greeting->data.value(QStringLiteral("activity_timeout")).toInt(), 30);

        auto second = connectClient();
        QVERIFY(second);
        QVERIFY(second->socketId() != socketId);
        // An empty channel and empty data are enough for a ping, and the pong's data is JSON text
        // too.
        first->sendEvent(QStringLiteral("pusher:ping"), {}, {});
        const auto pong = first->take(QStringLiteral("pusher:pong"));
        QVERIFY(pong);
        QVERIFY(pong->rawData.isString());
    }

    // A wrong key in the path gets error 4001, then a close with that same code, and never a
    // greeting.
    void unknownAppKeyGetsErrorAndClose() {
        PusherTestClient client(urlFor(QStringLiteral("not-the-key")));
        const auto error = client.take(QStringLiteral("pusher:error"));
        QVERIFY(error);
        QCOMPARE(error->data.value(QStringLiteral("code")).toInt(), 4001);
        QVERIFY(client.waitClosed());
        QCOMPARE(client.closeCode(), 4001);
        QVERIFY(!client.hasPending(QStringLiteral("pusher:connection_established")));
    }

    // One client address can neither hold every socket nor pile up subscriptions: past the
    // bounds a socket is turned away with 4100 and a subscription refused with 4009, and what
    // a socket gives up (a channel, itself) is free again.
    void socketsAndSubscriptionsAreBoundedPerAddress() {
        // With these bounds three sockets fit. held[0] fills its own bound of four channels,
        // held[1] adds two more to reach the address total of six, and each further subscription
        // is refused.
        PusherServerOptions options;
        options.maxConnectionsPerAddress = 3;
        options.maxSubscriptionsPerSocket = 4;
        options.maxSubscriptionsPerAddress = 6;
        startServer(options);
        const QString established = QStringLiteral("pusher:connection_established");
        const QString error = QStringLiteral("pusher:error");
        // A socket that was greeted, or null when it was turned away.
        const auto admitted = [&]() -> std::unique_ptr<PusherTestClient> {
            auto client = std::make_unique<PusherTestClient>(urlFor(appKey));
            velmio::test::waitUntil(
                [&] { return client->hasPending(established) || client->hasPending(error); });
            return client->hasPending(established) && client->waitGreeting() ? std::move(client)
                                                                             : nullptr;
        };
        std::vector<std::unique_ptr<PusherTestClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(admitted());
            QVERIFY(held.back());
        }
        // A fourth socket from the same address gets error 4100, then a close with 4100, and no
        // greeting.
        PusherTestClient turnedAway(urlFor(appKey));
        const auto refusal = turnedAway.take(error);
        QVERIFY(refusal);
        QCOMPARE(refusal->data.value(QStringLiteral("code")).toInt(), 4100);
        QVERIFY(turnedAway.waitClosed());
        QCOMPARE(turnedAway.closeCode(), 4100);
        QVERIFY(!turnedAway.hasPending(established));

        // Public channels need no signature: the cheapest ones to pile up.
        const auto subscribes = [&](PusherTestClient& client, const QString& channel) {
            client.subscribe(channel);
            client.sync();
            return client.hasPending(QStringLiteral("pusher_internal:subscription_succeeded"),
                                     channel);
        };
        const auto refusedWith4009 = [&](PusherTestClient& client) {
            const auto frame = client.take(error);
            return frame && frame->data.value(QStringLiteral("code")).toInt() == 4009;
        };
        for (int i = 0; i < 4; ++i)
            QVERIFY(subscribes(*held[0], QStringLiteral("public-%1").arg(i)));
        // This is the fifth channel on held[0] while the address total is only four, so it hits
        // the socket's own bound.
        QVERIFY(!subscribes(*held[0], QStringLiteral("public-4"))); // the socket's bound
        QVERIFY(refusedWith4009(*held[0]));
        QVERIFY(subscribes(*held[1], QStringLiteral("public-a")));
        QVERIFY(subscribes(*held[1], QStringLiteral("public-b")));
        // held[1] holds just two channels, but the address already holds six.
        QVERIFY(!subscribes(*held[1], QStringLiteral("public-c"))); // the address's bound
        QVERIFY(refusedWith4009(*held[1]));

        // One channel fewer brings the address to five. The sync makes the server process the
        // unsubscribe before held[1] tries public-c.
        held[0]->unsubscribe(QStringLiteral("public-0"));
        QVERIFY(held[0]->sync());
        QVERIFY(subscribes(*held[1], QStringLiteral("public-c")));
        // Closing held[0] frees public-1 to public-3 and its socket slot; the address then holds
        // two sockets and held[1]'s three channels.
        held[0].reset(); // its three subscriptions and its socket are free again
        std::unique_ptr<PusherTestClient> again;
        // Retried because the server may not have seen the close yet; each refused attempt creates
        // a client that is discarded.
        QVERIFY(velmio::test::waitUntil([&] { return (again = admitted()) != nullptr; }));
        // This makes four subscriptions for the address, within its bound of six.
        QVERIFY(subscribes(*again, QStringLiteral("public-d")));
    }

    void silentSocketIsClosedActiveOneStays() {
        PusherServerOptions options;
        // The silent socket sends nothing after its greeting and must be closed with 4201 once the
        // one-second idle time-out passes; the active one pings every 100 ms.
        options.idleTimeout = 1s;
        startServer(options);
        auto silent = connectClient();
        auto active = connectClient();
        QVERIFY(silent && active);
        QTimer pinger;
        // Using active.get() as the context ties the connection to the client's lifetime.
        connect(&pinger, &QTimer::timeout, active.get(),
                [&] { active->sendEvent(QStringLiteral("pusher:ping"), {}, {}); });
        pinger.start(100ms);
        QVERIFY(silent->waitClosed());
        QCOMPARE(silent->closeCode(), 4201);
        // Well past the idle time-out, the socket that kept talking is still served.
        int pongs = 0;
        // Twenty pongs at one ping per 100 ms take about two seconds, twice the time-out. The loop
        // also stops if active closes, and the check below then reports it.
        QVERIFY(velmio::test::waitUntil(
            [&] {
                while (active->hasPending(QStringLiteral("pusher:pong"))) {
                    active->take(QStringLiteral("pusher:pong"));
                    ++pongs;
                }
                return pongs >= 20 || !active->isOpen();
            },
            10s));
        QVERIFY(active->isOpen());
    }

    void subscriptionNeedsAValidSignature_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("authKind");
        QTest::addColumn<int>("errorCode"); // 0: subscribed
        // 4009 rows are authorisation failures. 4200 rows are malformed subscriptions: a bad
        // channel name, or presence data without user_id.
        QTest::newRow("public, no auth") << "updates"
                                         << "none" << 0;
        QTest::newRow("private, valid") << "private-room.1"
                                        << "valid" << 0;
        QTest::newRow("private, no auth") << "private-room.1"
                                          << "none" << 4009;
        QTest::newRow("private, wrong secret") << "private-room.1"
                                               << "wrong secret" << 4009;
        QTest::newRow("private, other socket") << "private-room.1"
                                               << "other socket" << 4009;
        QTest::newRow("private, other channel") << "private-room.1"
                                                << "other channel" << 4009;
        QTest::newRow("presence, valid") << "presence-online"
                                         << "valid" << 0;
        QTest::newRow("presence, data changed after signing") << "presence-online"
                                                              << "changed data" << 4009;
        QTest::newRow("presence, signed without data") << "presence-online"
                                                       << "no data" << 4009;
        QTest::newRow("presence, data without user") << "presence-online"
                                                     << "data without user" << 4200;
        QTest::newRow("bad channel name") << "private-room 1"
                                          << "valid" << 4200;
    }
    void subscriptionNeedsAValidSignature() {
        QFETCH(QString, channel);
        QFETCH(QString, authKind);
        QFETCH(int, errorCode);
        auto client = connectClient();
        QVERIFY(client);
        const bool presence = channel.startsWith(QLatin1String("presence-"));
        // Presence channels are signed over member data for user 7; private and public ones are
        // signed over empty data.
        QString data = presence ? presenceData(QStringLiteral("7"), QStringLiteral("Bob")) : "";
        QString auth = sign(*client, channel, data);
        // Each kind breaks one input. "other socket" signs for socket id 1.1, "changed data" keeps
        // the signature for user 7 but sends data for user 1, and "no data" signs without the data
        // that is still sent.
        if (authKind == QLatin1String("none"))
            auth.clear();
        else if (authKind == QLatin1String("wrong secret"))
            auth = velmio::devserver::ChannelSigner(appKey, "guess")
                       .sign(client->socketId(), channel, data);
        else if (authKind == QLatin1String("other socket"))
            auth = m_server->signer().sign(QStringLiteral("1.1"), channel, data);
        else if (authKind == QLatin1String("other channel"))
            auth = sign(*client, QStringLiteral("private-room.2"), data);
        else if (authKind == QLatin1String("changed data"))
            data = presenceData(QStringLiteral("1"), QStringLiteral("Bob"));
        else if (authKind == QLatin1String("no data"))
            auth = sign(*client, channel);
        else if (authKind == QLatin1String("data without user")) {
            data = QStringLiteral(R"({"user_info":{"name":"Bob"}})");
            auth = sign(*client, channel, data);
        }
        client->subscribe(channel, auth, data);
        // This sync lets the server handle the subscribe before the publish, so the publish cannot
        // overtake a subscription that succeeded.
        QVERIFY(client->sync());
        // The event reaches the client only if it subscribed, and the second sync makes sure it
        // would have arrived before the checks.
        m_server->publish(channel, QStringLiteral("message.sent"), {{"n", 1}});
        QVERIFY(client->sync());
        if (errorCode == 0) {
            QVERIFY(
                client->take(QStringLiteral("pusher_internal:subscription_succeeded"), channel));
            QVERIFY(client->take(QStringLiteral("message.sent"), channel));
        } else {
            const auto error = client->take(QStringLiteral("pusher:error"));
            QVERIFY(error);
            QCOMPARE(error->data.value(QStringLiteral("code")).toInt(), errorCode);
            // A refused subscription leaves no membership behind: no confirmation and no published
            // message.
            QVERIFY(!client->hasPending(QStringLiteral("pusher_internal:subscription_succeeded")));
            QVERIFY(!client->hasPending(QStringLiteral("message.sent")));
        }
    }

    // bob and bobAgain are two sockets of user 2.
    void presenceListsAndMemberChanges() {
        const QString channel = QStringLiteral("presence-online");
        auto alice = connectClient();
        auto bob = connectClient();
        auto bobAgain = connectClient();
        QVERIFY(alice && bob && bobAgain);

        const auto first = joinPresence(*alice, channel, QStringLiteral("1"));
        QVERIFY(first);
        QCOMPARE(first->value(QStringLiteral("count")).toInt(), 1);

        const auto second = joinPresence(*bob, channel, QStringLiteral("2"));
        QVERIFY(second);
        QCOMPARE(second->value(QStringLiteral("count")).toInt(), 2);
        // Ids come back as strings even though presenceData sent numbers.
        QCOMPARE(second->value(QStringLiteral("ids")).toArray(), (QJsonArray{"1", "2"}));
        const QJsonObject aliceInfo =
            second->value(QStringLiteral("hash")).toObject().value(QStringLiteral("1")).toObject();
        QCOMPARE(aliceInfo.value(QStringLiteral("name")).toString(), QStringLiteral("user 1"));
        const auto added = alice->take(QStringLiteral("pusher_internal:member_added"), channel);
        QVERIFY(added);
        QCOMPARE(added->data.value(QStringLiteral("user_id")).toString(), QStringLiteral("2"));
        QCOMPARE(added->data.value(QStringLiteral("user_info"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("user 2"));
        // The joiner is not told about its own arrival.
        QVERIFY(bob->sync());
        QVERIFY(!bob->hasPending(QStringLiteral("pusher_internal:member_added")));

        // A second socket of the same user is no new member, and its leaving removes nobody.
        const auto third = joinPresence(*bobAgain, channel, QStringLiteral("2"));
        QVERIFY(third);
        // The count is still two because user 2 already had a socket.
        QCOMPARE(third->value(QStringLiteral("count")).toInt(), 2);
        // The second socket leaves, but user 2 still has bob's socket, so no member_removed may
        // follow.
        bobAgain->unsubscribe(channel);
        QVERIFY(bobAgain->sync());
        QVERIFY(alice->sync());
        QVERIFY(!alice->hasPending(QStringLiteral("pusher_internal:member_added")));
        QVERIFY(!alice->hasPending(QStringLiteral("pusher_internal:member_removed")));

        // The user's last socket going away (here: closing) removes the member.
        bob.reset();
        // take() waits for the removal, which follows the close of bob's socket.
        const auto removed = alice->take(QStringLiteral("pusher_internal:member_removed"), channel);
        QVERIFY(removed);
        QCOMPARE(removed->data.value(QStringLiteral("user_id")).toString(), QStringLiteral("2"));
        // The channel keeps serving the remaining member after a removal.
        m_server->publish(channel, QStringLiteral("ping.test"), {});
        QVERIFY(alice->take(QStringLiteral("ping.test"), channel));
    }

    // A simulated member has no socket, yet it is announced with member_added, listed to later
    // joiners, can send client events into a channel, and is removed with member_removed, just as
    // a real member would be.
    void simulatedUsersLookLikeRealOnes() {
        const QString online = QStringLiteral("presence-online");
        const QString room = QStringLiteral("private-room.8");
        auto watcher = connectClient();
        QVERIFY(watcher);
        QVERIFY(joinPresence(*watcher, online, QStringLiteral("1")));
        QVERIFY(joinPrivate(*watcher, room));

        m_server->addSimulatedMember(
            online,
            {QStringLiteral("5"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Erin")}}});
        const auto added = watcher->take(QStringLiteral("pusher_internal:member_added"), online);
        QVERIFY(added);
        QCOMPARE(added->data.value(QStringLiteral("user_id")).toString(), QStringLiteral("5"));
        auto latecomer = connectClient();
        QVERIFY(latecomer);
        const auto list = joinPresence(*latecomer, online, QStringLiteral("2"));
        QVERIFY(list);
        // The simulated id 5 is listed beside the real ids 1 and 2.
        QCOMPARE(list->value(QStringLiteral("ids")).toArray(), (QJsonArray{"1", "2", "5"}));

        const QJsonObject typing{{QStringLiteral("user_id"), 5},
                                 {QStringLiteral("user_name"), QStringLiteral("Erin")}};
        m_server->sendClientEventAs(QStringLiteral("5"), room, QStringLiteral("client-typing"),
                                    typing);
        const auto relayed = watcher->take(QStringLiteral("client-typing"), room);
        QVERIFY(relayed);
        QCOMPARE(relayed->data, typing);

        m_server->removeSimulatedMember(online, QStringLiteral("5"));
        const auto removed =
            watcher->take(QStringLiteral("pusher_internal:member_removed"), online);
        QVERIFY(removed);
        QCOMPARE(removed->data.value(QStringLiteral("user_id")).toString(), QStringLiteral("5"));
    }

    // Client events go to the channel's other subscribers, never back to the sender and never to a
    // socket outside the channel.
    void clientEventsReachOnlyTheOtherSubscribers() {
        const QString room = QStringLiteral("private-room.5");
        auto sender = connectClient();
        auto receiver = connectClient();
        auto outsider = connectClient();
        QVERIFY(sender && receiver && outsider);
        QVERIFY(joinPrivate(*sender, room));
        QVERIFY(joinPrivate(*receiver, room));

        const QJsonObject typing{{QStringLiteral("user_id"), 1},
                                 {QStringLiteral("user_name"), QStringLiteral("アリス")}};
        sender->sendEvent(QStringLiteral("client-typing"), room, typing);
        const auto relayed = receiver->take(QStringLiteral("client-typing"), room);
        QVERIFY(relayed);
        // The relay sends data as JSON text, like server events.
        QVERIFY(relayed->rawData.isString());
        QCOMPARE(relayed->data, typing);
        // Syncs before the negative checks, so a leaked event would already have arrived.
        QVERIFY(sender->sync());
        QVERIFY(outsider->sync());
        QVERIFY(!sender->hasPending(QStringLiteral("client-typing")));
        QVERIFY(!outsider->hasPending(QStringLiteral("client-typing")));

        // On presence channels the relayed event names its sender.
        const QString online = QStringLiteral("presence-online");
        QVERIFY(joinPresence(*sender, online, QStringLiteral("1")));
        QVERIFY(joinPresence(*receiver, online, QStringLiteral("2")));
        sender->sendEvent(QStringLiteral("client-status"), online,
                          {{QStringLiteral("away"), true}});
        const auto status = receiver->take(QStringLiteral("client-status"), online);
        QVERIFY(status);
        // On presence channels user_id sits on the frame itself, beside data, and holds the
        // sender's id as a string.
        QCOMPARE(status->frame.value(QStringLiteral("user_id")).toString(), QStringLiteral("1"));
    }

    // Client events are refused with 4009 on a public channel, on a channel the sender has not
    // joined, and without a channel. A server event name gets 4200.
    void clientEventsAreRefusedElsewhere_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("public channel") << "client-typing"
                                        << "updates" << 4009;
        QTest::newRow("not subscribed") << "client-typing"
                                        << "private-room.6" << 4009;
        QTest::newRow("no channel") << "client-typing"
                                    << "" << 4009;
        QTest::newRow("server event name") << "message.sent"
                                           << "private-room.5" << 4200;
    }
    void clientEventsAreRefusedElsewhere() {
        QFETCH(QString, event);
        QFETCH(QString, channel);
        QFETCH(int, errorCode);
        auto sender = connectClient();
        auto receiver = connectClient();
        QVERIFY(sender && receiver);
        // The sender joins private-room.5 and updates. The receiver joins updates, private-room.5
        // and private-room.6, so it subscribes to every channel the rows name and would see any
        // leak.
        QVERIFY(joinPrivate(*sender, QStringLiteral("private-room.5")));
        for (auto* client : {sender.get(), receiver.get()}) {
            client->subscribe(QStringLiteral("updates"));
            // take() without a channel returns the first confirmation still pending, here the one
            // for updates.
            QVERIFY(client->take(QStringLiteral("pusher_internal:subscription_succeeded")));
        }
        QVERIFY(joinPrivate(*receiver, QStringLiteral("private-room.5")));
        QVERIFY(joinPrivate(*receiver, QStringLiteral("private-room.6")));

        sender->sendEvent(event, channel, {{QStringLiteral("user_id"), 1}});
        const auto error = sender->take(QStringLiteral("pusher:error"));
        QVERIFY(error);
        QCOMPARE(error->data.value(QStringLiteral("code")).toInt(), errorCode);
        QVERIFY(receiver->sync());
        QVERIFY(!receiver->hasPending(event));
    }

    // The style is stored as an int and cast back in the test function.
    void publishSendsJsonTextInTheChosenNames_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("expected");
        const int plain = static_cast<int>(EventNameStyle::Short);
        const int server = static_cast<int>(EventNameStyle::ServerClass);
        // Each row gives the style, the name passed to publish, and the name the client must
        // receive.
        QTest::newRow("short") << plain << "message.sent"
                               << "message.sent";
        QTest::newRow("class sent") << server << "message.sent"
                                    << "App\\Events\\Chat\\MessageSent";
        QTest::newRow("class updated") << server << "message.updated"
                                       << "App\\Events\\Chat\\MessageUpdated";
        QTest::newRow("class deleted") << server << "message.deleted"
                                       << "App\\Events\\Chat\\MessageDeleted";
        QTest::newRow("class reaction") << server << "reaction.toggled"
                                        << "App\\Events\\Chat\\ReactionToggled";
        QTest::newRow("class pin") << server << "pin.toggled"
                                   << "App\\Events\\Chat\\PinToggled";
        QTest::newRow("class unread") << server << "tenant.unread.changed"
                                      << "App\\Events\\Tenant\\TenantUnreadChanged";
    }
    void publishSendsJsonTextInTheChosenNames() {
        QFETCH(int, style);
        QFETCH(QString, event);
        QFETCH(QString, expected);
        PusherServerOptions options;
        options.eventNames = static_cast<EventNameStyle>(style);
        // Replaces the server that init() started with one using the chosen naming.
        startServer(options);
        auto member = connectClient();
        auto other = connectClient();
        QVERIFY(member && other);
        QVERIFY(joinPrivate(*member, QStringLiteral("private-room.3")));
        // other is only in private-room.4 and must not receive an event published to
        // private-room.3.
        QVERIFY(joinPrivate(*other, QStringLiteral("private-room.4")));

        const QJsonObject data{{QStringLiteral("message_id"), 42},
                               {QStringLiteral("body"), QStringLiteral("こんにちは")}};
        m_server->publish(QStringLiteral("private-room.3"), event, data);
        const auto received = member->take(expected, QStringLiteral("private-room.3"));
        QVERIFY(received);
        // data arrives as JSON text and decodes to exactly what was published, including the
        // non-ASCII body.
        QVERIFY(received->rawData.isString());
        QCOMPARE(received->data, data);
        QVERIFY(other->sync());
        QVERIFY(!other->hasPending(expected));
    }

    // Malformed frames get 4200, a well-formed subscribe to a private channel without auth gets
    // 4009, and a frame of over 20000 characters gets 4300.
    void badFramesGetAnErrorAndHurtNobody_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("not JSON") << "{not json" << 4200;
        QTest::newRow("JSON array") << "[1,2]" << 4200;
        QTest::newRow("no event") << R"({"data":{}})" << 4200;
        QTest::newRow("event not text") << R"({"event":5,"data":{}})" << 4200;
        QTest::newRow("unknown event") << R"({"event":"pusher:frobnicate","data":{}})" << 4200;
        QTest::newRow("subscribe without data") << R"({"event":"pusher:subscribe"})" << 4200;
        QTest::newRow("subscribe, data not object")
            << R"({"event":"pusher:subscribe","data":"nope"})" << 4200;
        QTest::newRow("subscribe without auth")
            << R"({"event":"pusher:subscribe","data":{"channel":"private-room.9"}})" << 4009;
        QTest::newRow("unsubscribe without channel")
            << R"({"event":"pusher:unsubscribe","data":{}})" << 4200;
        // The "binary:" prefix marks a row whose rest, "{}", is sent as a binary frame; it is
        // refused even though it is valid JSON.
        QTest::newRow("binary") << "binary:{}" << 4200;
        QTest::newRow("oversized")
            << QStringLiteral(R"({"event":"client-x","channel":"private-room.9","data":"%1"})")
                   .arg(QString(20000, QLatin1Char('x')))
            << 4300;
    }
    // After the error the culprit stays open and answers pings. A bystander subscribed to
    // private-room.9 still receives publishes and sees no error.
    void badFramesGetAnErrorAndHurtNobody() {
        QFETCH(QString, text);
        QFETCH(int, errorCode);
        auto culprit = connectClient();
        auto bystander = connectClient();
        QVERIFY(culprit && bystander);
        QVERIFY(joinPrivate(*bystander, QStringLiteral("private-room.9")));

        // mid(7) drops the seven characters of "binary:".
        if (text.startsWith(QLatin1String("binary:")))
            culprit->sendBinary(text.mid(7).toUtf8());
        else
            culprit->sendText(text);
        const auto error = culprit->take(QStringLiteral("pusher:error"));
        QVERIFY(error);
        QCOMPARE(error->data.value(QStringLiteral("code")).toInt(), errorCode);
        // A pong still comes back, so the culprit's connection is still served.
        QVERIFY(culprit->sync());
        QVERIFY(culprit->isOpen());
        m_server->publish(QStringLiteral("private-room.9"), QStringLiteral("message.sent"), {});
        QVERIFY(bystander->take(QStringLiteral("message.sent")));
        QVERIFY(!bystander->hasPending(QStringLiteral("pusher:error")));
    }
};

QTEST_GUILESS_MAIN(TestPusherServer)
#include "test_pusher_server.moc"
