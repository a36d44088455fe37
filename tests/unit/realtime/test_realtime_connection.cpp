// The connection against a scripted Reverb server over a real WebSocket: greeting,
// authorised subscriptions, keep-alive, reconnection, the final disconnect and own frames.
#include "fake_channel_auth.h"
#include "flooding_websocket_server.h"
#include "log_capture.h"
#include "scripted_pusher_server.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace velmio;
using namespace std::chrono_literals;

// Registers the flood mode so it can serve as a QTest data column and be fetched.
Q_DECLARE_METATYPE(velmio::test::FloodingWebSocketServer::Flood)

namespace {

// Frames exactly as the client must write them (key order included).
const char* const subscribeRoomFrame =
    R"({"event":"pusher:subscribe","data":{"channel":"private-room.5","auth":"key:sig-private-room.5"}})";
// channel_data is a string holding escaped JSON, not a nested object.
const char* const subscribeOnlineFrame =
    "{\"event\":\"pusher:subscribe\",\"data\":{\"channel\":\"presence-online\",\"auth\":"
    "\"key:sig-presence-online\",\"channel_data\":\"{\\\"user_id\\\":12}\"}}";
const char* const unsubscribeRoomFrame =
    R"({"event":"pusher:unsubscribe","data":{"channel":"private-room.5"}})";
const char* const pingFrame = R"({"event":"pusher:ping","data":{}})";
// Typing frames carry the room channel plus the sender's id and name.
const char* const typingFrame =
    R"({"event":"client-typing","channel":"private-room.5","data":{"user_id":12,"user_name":"花子"}})";
// The frame is split around the device id, which differs per run; the suffix says away false.
const char* const statusFramePrefix =
    R"({"event":"client-status","channel":"presence-online","data":{"user_id":12,"device_id":")";
const char* const statusFrameSuffix = R"(","away":false}})";
// The log line expected for Mode::Unexpected, whose answer has a numeric auth.
const char* const unexpectedAnswerLine = R"([Realtime] auth response unexpected: {"auth":5})";
// Malformed input: text that is not JSON, a JSON array, an event whose data is not JSON text, and
// fields of the wrong types. The test expects one parse-failure line, and two of these four frames
// still to come out as events.
const char* const badFrames[] = {
    "{oops",
    "[1,2,3]",
    R"({"event":"message.sent","channel":"private-room.5","data":"nope"})",
    R"({"event":{"a":1},"channel":["x"],"data":[1]})",
};
// Used after disconnect to check that closed streams emit nothing.
const char* const roomEventFrame =
    R"({"event":"message.sent","channel":"private-room.5","data":"{}"})";
const char* const memberAddedFrame =
    R"({"event":"pusher_internal:member_added","channel":"presence-online","data":{"user_id":3}})";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

class TestRealtimeConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScriptedPusherServer> m_server;
    // Reassigned in init, so every test starts in Grant mode with no recorded calls.
    test::FakeChannelAuth m_auth;

    std::unique_ptr<RealtimeService> makeService(RealtimeTimings timings = test::fastTimings()) {
        return std::make_unique<RealtimeService>(test::realtimeConfig(m_server->port()),
                                                 m_auth.request(), timings);
    }

    // Lists channel names in the order the server received their pusher:subscribe frames.
    QStringList subscribedOnServer() const {
        QStringList channels;
        for (const auto& f : m_server->receivedWithEvent(QStringLiteral("pusher:subscribe")))
            channels.append(f.value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("channel"))
                                .toString());
        return channels;
    }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<test::ScriptedPusherServer>();
        m_auth = test::FakeChannelAuth{};
    }
    void cleanup() { m_server.reset(); }

    // Two subscriptions to one room, both started before either finishes, must share one
    // connection and one subscribe frame. The online channel adds the second frame and the second
    // authorisation.
    void subscribesOnceWithAuthorisation() {
        auto service = makeService();
        test::LogCapture logs;
        auto first = service->subscribeRoom(5);
        auto second = service->subscribeRoom(5); // while the first still waits
        const RealtimeSubscription room = test::await(std::move(first));
        const RealtimeSubscription again = test::await(std::move(second));
        const RealtimeSubscription online = test::await(service->subscribeOnline());

        const QUrl url = m_server->lastRequestUrl();
        QCOMPARE(url.path(), QStringLiteral("/app/0123456789abcdef0123456789abcdef"));
        // The handshake query the service is expected to send, compared exactly.
        QCOMPARE(url.query(),
                 QStringLiteral("protocol=7&client=velmio-desktop&version=1.0.0&flash=false"));
        QCOMPARE(m_server->connectionCount(), 1);
        QVERIFY(logs.contains(QStringLiteral("[Realtime] connecting to ws://127.0.0.1:")));
        QVERIFY(logs.contains(QStringLiteral("[Realtime] connected: socket_id=1001.42")));

        QVERIFY(test::waitUntil([&] { return m_server->received().size() == 2; }));
        QCOMPARE(m_server->received(),
                 QStringList({text(subscribeRoomFrame), text(subscribeOnlineFrame)}));
        QCOMPARE(m_auth.state->calls.size(), 2);
        // The authoriser is asked with the socket id from the server's greeting of connection 1.
        QCOMPARE(m_auth.state->calls.at(0).socketId, QStringLiteral("1001.42"));
        QCOMPARE(service->subscribedChannels(), QStringList({"private-room.5", "presence-online"}));
    }

    void failedAuthorisationDropsTheChannel_data() {
        QTest::addColumn<test::FakeChannelAuth::Mode>("mode");
        QTest::addColumn<QString>("line");
        QTest::newRow("no token")
            << test::FakeChannelAuth::Mode::NoToken
            << "[Realtime] could not authorize private-user.12, skip subscribe";
        QTest::newRow("request failed")
            << test::FakeChannelAuth::Mode::Fail
            << "[Realtime] auth POST failed for private-user.12: HTTP 403";
        QTest::newRow("unexpected answer")
            << test::FakeChannelAuth::Mode::Unexpected << text(unexpectedAnswerLine);
    }

    // For every mode, the channel is dropped after a log line, no subscribe frame reaches the
    // server, and the connection stays open.
    void failedAuthorisationDropsTheChannel() {
        QFETCH(test::FakeChannelAuth::Mode, mode);
        QFETCH(QString, line);
        m_auth.state->mode = mode;
        auto service = makeService();
        test::LogCapture logs;
        const RealtimeSubscription user = test::await(service->subscribeUser(12));

        QVERIFY2(logs.lines().contains(line), qPrintable(logs.lines().join(u'\n')));
        QVERIFY(logs.lines().contains(
            QStringLiteral("[Realtime] could not authorize private-user.12, skip subscribe")));
        QVERIFY(service->subscribedChannels().isEmpty());
        QVERIFY(service->isConnected());
        QVERIFY(subscribedOnServer().isEmpty());
    }

    // A channel stays while any hold on it lives: one holder giving up does not silence the
    // other, and only the last one leaves the channel.
    void theLastHoldLeavesTheChannel() {
        auto service = makeService();
        // Two holds on room 5 lead to a single subscribe frame, so only one frame is on the server
        // after both.
        RealtimeSubscription sidebar = test::await(service->subscribeRoom(5));
        RealtimeSubscription chat = test::await(service->subscribeRoom(5));
        QCOMPARE(sidebar.channel(), QStringLiteral("private-room.5"));
        QVERIFY(test::waitUntil([&] { return m_server->received().size() == 1; }));

        // unsubscribeRoom takes the handle, and the remaining hold keeps the channel subscribed.
        test::await(service->unsubscribeRoom(std::move(chat)));
        QVERIFY(!chat.isHolding());
        QCOMPARE(service->subscribedChannels(), QStringList{"private-room.5"});
        RealtimeSubscription moved = std::move(sidebar);
        QVERIFY(!sidebar.isHolding());
        sidebar.reset(); // a moved-from handle holds nothing
        QCOMPARE(service->heldChannels(), QStringList{"private-room.5"});

        // Releasing the last hold sends the unsubscribe. A second reset of the same handle is
        // expected to be harmless.
        moved.reset();
        moved.reset();
        QVERIFY(test::waitUntil([&] { return m_server->received().size() == 2; }));
        QCOMPARE(m_server->received().last(), text(unsubscribeRoomFrame));
        QVERIFY(service->subscribedChannels().isEmpty());
        QVERIFY(service->heldChannels().isEmpty());
        // A handle that outlives its service does nothing.
        RealtimeSubscription orphan = test::await(service->subscribeUser(12));
        service.reset();
        orphan.reset();
    }

    // disconnect is final: whoever waits for the attempt under way ends now, not at its limit.
    void disconnectEndsTheWaitForAGreeting() {
        // With no greeting and a one-hour greeting limit, the room subscription can end only
        // because disconnect cuts the attempt short. The five-second await limit checks that.
        m_server->setGreets(false);
        auto timings = test::fastTimings();
        timings.greetingTimeout = std::chrono::hours(1);
        auto service = makeService(timings);
        auto room = service->subscribeRoom(5);
        QVERIFY(test::waitUntil([&] { return m_server->connectionCount() == 1; }));
        test::await(service->disconnect());
        test::await(std::move(room), std::chrono::seconds(5));
        QVERIFY(service->subscribedChannels().isEmpty());
    }

    // fastTimings gives a 400 ms greeting limit, after which the pending connection is expected to
    // fail.
    void serverThatNeverGreets() {
        m_server->setGreets(false);
        auto service = makeService();
        service->setUserId(12);
        test::LogCapture logs;
        auto room = service->subscribeRoom(5);
        auto user = service->subscribeUser(12);
        // Both channels count as subscribed while the connection is still pending.
        QCOMPARE(service->subscribedChannels(), QStringList({"private-room.5", "private-user.12"}));
        QVERIFY(test::waitUntil([&] { return m_server->connectionCount() == 1; }));
        service->sendTyping(5, QStringLiteral("花子")); // no open connection yet: dropped

        test::await(std::move(room));
        test::await(std::move(user));
        // One connection failure is logged, then one subscribe error for each channel that was
        // waiting.
        QCOMPARE(logs.count(QStringLiteral(
                     "[Realtime] connect failed: Reverb connection_established timeout")),
                 1);
        QCOMPARE(logs.count(QStringLiteral("[Realtime] subscribe error for private-room.5: "
                                           "Reverb connection_established timeout")),
                 1);
        QCOMPARE(logs.count(QStringLiteral("[Realtime] subscribe error for private-user.12: "
                                           "Reverb connection_established timeout")),
                 1);
        QVERIFY(service->subscribedChannels().isEmpty());
        QVERIFY(!service->isConnected());
        QVERIFY(m_server->received().isEmpty());
        // With no socket id from a greeting, nothing is authorised or sent.
        QVERIFY(m_auth.state->calls.isEmpty());
    }

    void pingsToKeepAlive() {
        auto timings = test::fastTimings();
        // Short enough to see two pings quickly; the other tests keep the one-minute interval.
        timings.pingInterval = 30ms;
        auto service = makeService(timings);
        const RealtimeSubscription room = test::await(service->subscribeRoom(5));
        QVERIFY(test::waitUntil([&] {
            return m_server->receivedWithEvent(QStringLiteral("pusher:ping")).size() >= 2;
        }));
        // The ping frame text must match exactly, including the empty data object.
        QVERIFY(m_server->received().contains(text(pingFrame)));
    }

    // After a loss, exactly the channels still held come back, in their order, each with a
    // fresh authorisation; one given up while the line was down stays gone.
    void reconnectsAndResubscribesTheHeldChannels() {
        auto service = makeService();
        test::LogCapture logs;
        RealtimeSubscription user = test::await(service->subscribeUser(12));
        // Released while the line is down, before reconnection, so it must not come back.
        RealtimeSubscription gone = test::await(service->subscribeRoom(7));
        RealtimeSubscription nine = test::await(service->subscribeRoom(9));
        RealtimeSubscription five = test::await(service->subscribeRoom(5));
        QVERIFY(test::waitUntil([&] { return subscribedOnServer().size() == 4; }));
        // Cleared so that only frames of the second connection are counted.
        m_server->clearReceived();
        QSignalSpy resubscribed(service.get(), &RealtimeService::resubscribed);

        // Closes every connection from the server side; the service is expected to reconnect on
        // its own after reconnectDelay.
        m_server->dropAll();
        QVERIFY(test::waitUntil([&] { return !service->isConnected(); }));
        QVERIFY(logs.contains(QStringLiteral("[Realtime] socket closed")));
        QVERIFY(service->subscribedChannels().isEmpty());
        gone.reset();

        QVERIFY(test::waitUntil([&] { return subscribedOnServer().size() == 3; }));
        QVERIFY(test::waitUntil([&] { return resubscribed.size() == 1; }));
        QCOMPARE(subscribedOnServer(),
                 QStringList({"private-user.12", "private-room.9", "private-room.5"}));
        QCOMPARE(m_server->connectionCount(), 2);
        QCOMPARE(service->subscribedChannels(),
                 QStringList({"private-user.12", "private-room.9", "private-room.5"}));
        // Each channel was authorised again for the new socket.
        QCOMPARE(m_auth.state->calls.size(), 7);
        // Calls 4 to 6 use the second connection's id, 1002.42.
        for (int i = 4; i < 7; ++i)
            QCOMPARE(m_auth.state->calls.at(i).socketId, m_server->socketIdOf(2));
        // The released room is simply not subscribed again, and no unsubscribe is sent for it.
        QVERIFY(m_server->receivedWithEvent(QStringLiteral("pusher:unsubscribe")).isEmpty());
        QCOMPARE(resubscribed.size(), 1); // one loss, one attempt
    }

    void badFramesKeepTheConnection() {
        auto service = makeService();
        test::LogCapture logs;
        QSignalSpy events(service.get(), &RealtimeService::eventReceived);
        const RealtimeSubscription room = test::await(service->subscribeRoom(5));
        for (const char* bad : badFrames)
            m_server->send(text(bad));
        m_server->sendEvent(QStringLiteral("message.deleted"), QStringLiteral("private-room.5"),
                            {{QStringLiteral("message_id"), 3}});
        // Two of the bad frames plus message.deleted give the three events.
        QVERIFY(test::waitUntil([&] { return events.size() == 3; }));

        const auto last = events.at(2).at(0).value<RealtimeEvent>();
        QCOMPARE(last.event, QStringLiteral("message.deleted"));
        QCOMPARE(last.data.value(QLatin1String("message_id")).toInt(), 3);
        // A channel given as a JSON array arrives as that array's compact JSON text.
        QCOMPARE(events.at(1).at(0).value<RealtimeEvent>().channel, QStringLiteral("[\"x\"]"));
        // Only one of the four bad frames produces a parse-failure line.
        QCOMPARE(logs.count(QStringLiteral("[Realtime] parse failed: ")), 1);
        QVERIFY(service->isConnected());
        QCOMPARE(m_server->connectionCount(), 1);
    }

    // A message over the bound closes the socket with 1009 before much of it is taken in,
    // whether it comes as one frame or as many small ones; the connection is made anew.
    void oversizedMessageClosesWith1009_data() {
        QTest::addColumn<test::FloodingWebSocketServer::Flood>("flood");
        QTest::newRow("one frame") << test::FloodingWebSocketServer::Flood::OneFrame;
        QTest::newRow("many fragments") << test::FloodingWebSocketServer::Flood::Fragments;
    }

    void oversizedMessageClosesWith1009() {
        QFETCH(test::FloodingWebSocketServer::Flood, flood);
        // A 256 MiB flood, 268435456 bytes, far above the bound the service enforces.
        test::FloodingWebSocketServer server(flood, qint64(256) << 20);
        auto service = std::make_unique<RealtimeService>(test::realtimeConfig(server.port()),
                                                         m_auth.request(), test::fastTimings());
        test::LogCapture logs;
        const RealtimeSubscription room = test::await(service->subscribeRoom(5));

        QVERIFY(test::waitUntil(
            [&] {
                // The log is expected to name the bound as 1048576 bytes, and the wait allows 20
                // seconds.
                return logs.count(QStringLiteral("[Realtime] closed with 1009, message over "
                                                 "1048576 bytes: ")) == 1;
            },
            20s));
        // The close frame reaches the server unless the client's reset overtakes it on the
        // loopback (the server is still writing); when it arrives it carries 1009.
        if (!server.closeCodes().isEmpty())
            QCOMPARE(server.closeCodes().first(), 1009);
        // The loopback connection's own buffers come on top of the bound.
        const qint64 bound = qint64(RealtimeService::maxIncomingMessageBytes) + (qint64(24) << 20);
        QVERIFY2(server.floodedBytes() < bound, qPrintable(QString::number(server.floodedBytes())));
        // The held room is subscribed again on a new connection.
        QVERIFY(test::waitUntil([&] {
            // Index 1 is the second connection, which the flood never targets. A text frame there
            // is the held room being subscribed again.
            return server.connectionCount() == 2 && server.textFramesPerConnection().value(1) > 0;
        }));
        QVERIFY(service->isConnected());
    }

    void disconnectIsFinal() {
        auto service = makeService();
        RealtimeSubscription room = test::await(service->subscribeRoom(5));
        const RealtimeSubscription user = test::await(service->subscribeUser(12));
        // The spies are set up before disconnect to catch the close and any late signals.
        QSignalSpy closed(service.get(), &RealtimeService::streamsClosed);
        QSignalSpy events(service.get(), &RealtimeService::eventReceived);
        QSignalSpy online(service.get(), &RealtimeService::onlineUsersChanged);

        // Disconnect is expected to emit streamsClosed once, drop every channel, and send one
        // unsubscribe per channel, the room's first.
        test::await(service->disconnect());
        QCOMPARE(closed.size(), 1);
        QVERIFY(service->eventsClosed());
        QVERIFY(!service->isConnected());
        QVERIFY(service->subscribedChannels().isEmpty());
        QVERIFY(test::waitUntil([&] {
            return m_server->receivedWithEvent(QStringLiteral("pusher:unsubscribe")).size() == 2;
        }));
        const auto unsubscribes = m_server->receivedWithEvent(QStringLiteral("pusher:unsubscribe"));
        QCOMPARE(unsubscribes.at(0)
                     .value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("channel"))
                     .toString(),
                 QStringLiteral("private-room.5"));

        // Nothing reconnects, and the closed streams stay silent.
        QTest::qWait(3 * static_cast<int>(test::fastTimings().reconnectDelay.count()));
        QCOMPARE(m_server->connectionCount(), 1);
        // Frames handed in directly after the close must emit neither events nor online changes.
        service->handleFrame(text(roomEventFrame));
        service->handleFrame(text(memberAddedFrame));
        QCOMPARE(events.size(), 0);
        QCOMPARE(online.size(), 0);
        test::await(service->disconnect()); // a second call is harmless
        QCOMPARE(closed.size(), 1);

        // The ended session stays ended: a new subscription opens no socket, and a hold
        // given up sends nothing.
        const RealtimeSubscription later = test::await(service->subscribeRoom(8));
        room.reset();
        QTest::qWait(3 * static_cast<int>(test::fastTimings().reconnectDelay.count()));
        QCOMPARE(m_server->connectionCount(), 1);
        QVERIFY(service->subscribedChannels().isEmpty());
        QCOMPARE(m_server->receivedWithEvent(QStringLiteral("pusher:unsubscribe")).size(), 2);
    }

    void announcesOwnStatus() {
        auto service = makeService();
        service->setUserId(12);
        // The device id appears in every status frame, so it is read before the expected text is
        // built.
        const QString device = service->myDeviceId();
        const RealtimeSubscription online = test::await(service->subscribeOnline());
        QVERIFY(test::waitUntil([&] {
            return m_server->receivedWithEvent(QStringLiteral("client-status")).size() == 1;
        }));
        const QString expected = text(statusFramePrefix) + device + text(statusFrameSuffix);
        QCOMPARE(m_server->received().last(), expected);

        // Setting the flag already held sends nothing, so only the change to true produces the
        // second frame.
        service->setMyAway(false); // unchanged: nothing sent
        service->setMyAway(true);
        QVERIFY(test::waitUntil([&] {
            return m_server->receivedWithEvent(QStringLiteral("client-status")).size() == 2;
        }));
        QCOMPARE(m_server->receivedWithEvent(QStringLiteral("client-status"))
                     .last()
                     .value(QLatin1String("data"))
                     .toObject()
                     .value(QLatin1String("away")),
                 QJsonValue(true));
        // Once away, the service counts its own user among the away users.
        QCOMPARE(service->currentAwayUsers(), QSet<qint64>({12}));

        // A newcomer on the presence channel learns this copy's status.
        m_server->sendEvent(QStringLiteral("pusher_internal:member_added"),
                            QStringLiteral("presence-online"), {{QStringLiteral("user_id"), 30}});
        // A member_added on the presence channel makes the service send its status again and adds
        // user 30 to the online set.
        QVERIFY(test::waitUntil([&] {
            return m_server->receivedWithEvent(QStringLiteral("client-status")).size() == 3;
        }));
        QCOMPARE(service->currentOnlineUsers(), QSet<qint64>({30}));
    }

    void sendsTypingOnlyOnSubscribedRooms() {
        auto service = makeService();
        // Dropped because no user id is set yet.
        service->sendTyping(5, QStringLiteral("花子")); // no user yet
        service->setUserId(12);
        // Dropped because room 5 is not subscribed yet.
        service->sendTyping(5, QStringLiteral("花子")); // not subscribed
        const RealtimeSubscription room = test::await(service->subscribeRoom(5));
        service->sendTyping(5, QStringLiteral("花子"));
        QVERIFY(test::waitUntil([&] {
            return !m_server->receivedWithEvent(QStringLiteral("client-typing")).isEmpty();
        }));
        QCOMPARE(m_server->received().last(), text(typingFrame));
        // Only the third call reaches the server.
        QCOMPARE(m_server->receivedWithEvent(QStringLiteral("client-typing")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeConnection)
#include "test_realtime_connection.moc"
