// The real-time client against the local server over a real WebSocket: authorised room
// channels, presence and away of two clients, typing, reconnection after a lost connection
// and the final disconnect. Every client goes through a relay so a test can cut its line.
#include "devserver_fixture.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "services/api/api_client.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/token_storage.h"
#include "services/presence/presence_reporter.h"
#include "services/realtime/realtime_service.h"
#include "socket_relay.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <vector>

using namespace velmio;
using namespace std::chrono_literals;
using test::DevServerFixture;

namespace {

// Goes into every client's config as realtimeAppKey; the tests never read it otherwise.
const QString appKey = QStringLiteral("7cb5c7833e46220067325bbe50437edf");
const QString tenant = QStringLiteral("velmio");
// Upper limit for every wait in this file, and also the greeting timeout in liveTimings.
constexpr auto bound = 10s;

// One signed-in user, filled once by signIn in initTestCase and looked up by first name; an
// unknown name yields a default Account with an empty token and id 0.
struct Account {
    QString token;
    qint64 id = 0;
    QString name;
};

// One copy of the program: its own HTTP client (with the account's token) and service.
struct Client {
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<RealtimeService> service;
    std::vector<RealtimeSubscription> holds; // declared after the service: they go first
    // Filled in arrival order by the eventReceived connection made in clientOf; tests clear it to
    // look only at what comes after a given point.
    QList<RealtimeEvent> events;

    // Keeps arrival order and returns an empty list when no event of that name came, which the
    // waits below rely on.
    QList<RealtimeEvent> eventsNamed(const QString& name) const {
        QList<RealtimeEvent> found;
        for (const RealtimeEvent& e : events) {
            if (e.event == name)
                found.append(e);
        }
        return found;
    }
};

// A 200 ms reconnect delay keeps reconnection tests well inside the bound; disconnectIsFinal waits
// five of these delays, 1 s, for a connection that must not come.
RealtimeTimings liveTimings() {
    RealtimeTimings timings;
    timings.greetingTimeout = bound; // a loaded machine may be slow to greet
    timings.reconnectDelay = 200ms;
    timings.statusDelay = 50ms;
    timings.typingRecheck = 100ms;
    return timings;
}

// For room 42 this gives "private-room.42", the name compared against log lines and event
// channels.
QString roomChannel(qint64 roomId) {
    return QStringLiteral("private-room.") + QString::number(roomId);
}

// The QPointer lets a late report do nothing once bob's ApiClient has been destroyed; otherwise a
// MobileApiService is built over it for this one call.
QCoro::Task<> reportPresenceThrough(QPointer<ApiClient> api, bool away, QString deviceId) {
    if (!api)
        co_return;
    MobileApiService service(api.data());
    co_await service.reportPresence(away, std::move(deviceId));
}

} // namespace

// The dev server, token store and accounts are shared by all tests, while init gives each test a
// fresh relay and each test builds its own clients.
class TestRealtimeLive : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    DevServerFixture m_server;
    // A single store for every client, holding alice's token; each client's HTTP side overrides it
    // with its own account's token.
    std::unique_ptr<TokenStorage> m_tokens;
    // Recreated in init and destroyed in cleanup, so connectionCount and the refusing state belong
    // to the current test only.
    std::unique_ptr<test::SocketRelay> m_relay;
    QHash<QString, Account> m_accounts;
    qint64 m_general = 0; // every velmio user is a member
    qint64 m_dev = 0;     // erin is not a member
    qint64 m_longer = 0;  // a room of alice's whose id begins with the digits of…
    qint64 m_shorter = 0; // …this one, also alice's
    quint16 m_wsPort = 0;

    // Built anew on each call; the realtime port is the relay's when one exists and 0 otherwise,
    // which is the case when initTestCase builds the token store before any relay.
    AppConfig config() const {
        AppConfig config;
        config.applicationId = QStringLiteral("test.velmio.realtime-live");
        config.apiBaseUrl = m_server.baseUrl();
        config.realtimeScheme = QStringLiteral("ws");
        config.realtimeHost = QStringLiteral("127.0.0.1");
        config.realtimePort = m_relay ? m_relay->port() : 0;
        config.realtimeAppKey = appKey;
        config.realtimeClientName = QStringLiteral("velmio-desktop");
        return config;
    }

    // The service is given the account's id, and every event it receives is appended to the
    // client's own events list.
    std::unique_ptr<Client> clientOf(const QString& user, RealtimeTimings timings = liveTimings()) {
        const Account& account = m_accounts.value(user);
        auto client = std::make_unique<Client>();
        client->api = std::make_unique<ApiClient>(config(), m_tokens.get());
        // In memory the token store is one map for the process, so every copy here carries
        // its own account's token on its HTTP client.
        client->api->setTokenOverride(account.token);
        client->service = std::make_unique<RealtimeService>(config(), client->api.get(),
                                                            m_tokens.get(), std::move(timings));
        client->service->setUserId(account.id);
        Client* raw = client.get();
        // The service is the connection's context, so the lambda stops being called once the
        // service is destroyed.
        connect(raw->service.get(), &RealtimeService::eventReceived, raw->service.get(),
                [raw](const RealtimeEvent& e) { raw->events.append(e); });
        return client;
    }

    // Signs in on the server, then asks /auth/me for id and name; a failed step leaves an empty
    // token or id 0, which initTestCase checks.
    Account signIn(const QString& user) {
        Account account;
        account.token = m_server.signIn(user + QStringLiteral("@velmio.test"));
        const QJsonObject me =
            m_server.request("GET", QStringLiteral("/api/mobile/auth/me"), account.token)
                .json()
                .value(QLatin1String("user"))
                .toObject();
        account.id = me.value(QLatin1String("id")).toInteger();
        account.name = me.value(QLatin1String("name")).toString();
        return account;
    }

    // Returns the new message's id, or 0 unless the server answered 201, so callers check the
    // result is above 0.
    qint64 post(const QString& user, qint64 roomId, const QString& body) {
        const auto reply = m_server.request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(roomId),
            m_accounts.value(user).token, {{QStringLiteral("body"), body}});
        if (reply.status != 201)
            return 0;
        return reply.json()
            .value(QLatin1String("message"))
            .toObject()
            .value(QLatin1String("id"))
            .toInteger();
    }

    // Only the HTTP status is used; initTestCase treats 200 as a room alice can open.
    int roomStatus(const QString& user, qint64 roomId) {
        return m_server
            .request("GET", QStringLiteral("/api/mobile/%1/rooms/%2").arg(tenant).arg(roomId),
                     m_accounts.value(user).token)
            .status;
    }

    // The room's members as its detail gives them, id → name (what the room screen hands to
    // the typing state).
    QHash<qint64, QString> membersOf(qint64 roomId) {
        // Read with alice's token, so only rooms alice is in give members.
        const auto reply = m_server.request(
            "GET", QStringLiteral("/api/mobile/%1/rooms/%2").arg(tenant).arg(roomId),
            m_accounts.value(QStringLiteral("alice")).token);
        QHash<qint64, QString> names;
        for (const RoomMember& member : RoomDetail::fromJson(reply.json()).members)
            names.insert(member.id, member.name);
        return names;
    }

    // Returns the new room's id, or 0 when the reply carries none.
    qint64 createRoom(const QString& user, const QString& name) {
        const auto reply =
            m_server.request("POST", QStringLiteral("/api/mobile/%1/rooms").arg(tenant),
                             m_accounts.value(user).token, {{QStringLiteral("name"), name}});
        return reply.json()
            .value(QLatin1String("room"))
            .toObject()
            .value(QLatin1String("id"))
            .toInteger();
    }

    // The away flag the server hands out for the user's presence membership.
    bool serverSaysAway(const QString& user) {
        // The authorisation endpoint is asked for presence-online with a made-up socket id; its
        // channel_data is a JSON string inside the JSON reply, so it is parsed a second time, and
        // only a literal true counts as away.
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("socket_id"), QStringLiteral("1.1"));
        form.addQueryItem(QStringLiteral("channel_name"), QStringLiteral("presence-online"));
        const auto reply = m_server.requestRaw(
            "POST", QStringLiteral("/api/mobile/broadcasting/auth"), m_accounts.value(user).token,
            form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
        const QJsonObject member =
            QJsonDocument::fromJson(
                reply.json().value(QLatin1String("channel_data")).toString().toUtf8())
                .object();
        return member.value(QLatin1String("user_info")).toObject().value(QLatin1String("away")) ==
               QJsonValue(true);
    }

    // The server confirmed `count` subscriptions of the channel (over all clients).
    static bool waitSubscribed(const test::LogCapture& logs, const QString& channel, int count) {
        // Counts log lines exactly equal to the subscribed text, so two clients on one channel
        // give 2; more than count still passes.
        return test::waitUntil(
            [&] {
                return logs.lines().count(QStringLiteral("[Realtime] subscribed: ") + channel) >=
                       count;
            },
            bound);
    }

private Q_SLOTS:
    void initTestCase() {
        // Nothing answers for a secure store: the token store keeps its values in memory.
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
        const int wsPort = m_server.webSocketUrl().port();
        QVERIFY(wsPort > 0);
        // Checked above 0 first, because a URL without a port yields -1, which would wrap in the
        // cast.
        m_wsPort = static_cast<quint16>(wsPort);

        // Each of the five users is signed in once here, and their tokens are reused by every
        // test.
        for (const char* user : {"alice", "bob", "carol", "dave", "erin"}) {
            const Account account = signIn(QString::fromLatin1(user));
            QVERIFY2(!account.token.isEmpty() && account.id > 0, qPrintable(m_server.errorText()));
            m_accounts.insert(QString::fromLatin1(user), account);
        }
        // Created after the accounts so it can be seeded with alice's token.
        m_tokens = std::make_unique<TokenStorage>(config());
        test::await(m_tokens->writeToken(m_accounts.value(QStringLiteral("alice")).token));

        const QJsonArray rooms =
            m_server
                .request("GET", QStringLiteral("/api/mobile/%1/rooms").arg(tenant),
                         m_accounts.value(QStringLiteral("alice")).token)
                .json()
                .value(QLatin1String("rooms"))
                .toArray();
        // The two seeded rooms are found by name; general has every velmio user, the dev room
        // lacks erin.
        for (const auto& room : rooms) {
            const QString name = room[QStringLiteral("name")].toString();
            if (name == QStringLiteral("全体"))
                m_general = room[QStringLiteral("id")].toInteger();
            else if (name == QStringLiteral("開発"))
                m_dev = room[QStringLiteral("id")].toInteger();
        }
        QVERIFY(m_general > 0 && m_dev > 0);

        // A new room is needed whose id has another room of alice's as a leading-digit prefix, so
        // one channel name begins the other.
        m_longer = createRoom(QStringLiteral("alice"), QStringLiteral("桁の部屋"));
        QVERIFY2(m_longer >= 10, "the new room needs an id of two digits or more");
        // Drops one trailing digit at a time: for id 123 it tries 12, then 1, and takes the first
        // that alice can open; it stops at 0 or on a match.
        for (qint64 prefix = m_longer / 10; prefix > 0 && !m_shorter; prefix /= 10) {
            if (roomStatus(QStringLiteral("alice"), prefix) == 200)
                m_shorter = prefix;
        }
        QVERIFY2(m_shorter > 0, "no room of alice's has an id that begins the new one");
    }

    void cleanupTestCase() {
        m_tokens.reset();
        m_server.stop();
        m_bus.reset();
    }

    // A fresh relay per test keeps connection counts, cuts and refusing from leaking between
    // tests.
    void init() {
        m_relay = std::make_unique<test::SocketRelay>(m_wsPort);
        QVERIFY(m_relay->isListening());
    }

    // Destroying the relay deletes the sockets it parented.
    void cleanup() { m_relay.reset(); }

    // A subscriber of one room hears that room only, also when another room's id begins
    // with the same digits (or is a prefix of it).
    void eventsOfOwnRoomOnly_data() {
        QTest::addColumn<bool>("subscribeShorter");
        QTest::newRow("subscribed to the shorter id") << true;
        QTest::newRow("subscribed to the longer id") << false;
    }

    // Runs once per data row, with mine and other swapping between the shorter and longer id.
    void eventsOfOwnRoomOnly() {
        QFETCH(bool, subscribeShorter);
        const qint64 mine = subscribeShorter ? m_shorter : m_longer;
        const qint64 other = subscribeShorter ? m_longer : m_shorter;

        test::LogCapture logs;
        auto alice = clientOf(QStringLiteral("alice"));
        alice->holds.push_back(test::await(alice->service->subscribeRoom(mine)));
        QVERIFY(waitSubscribed(logs, roomChannel(mine), 1));

        // The other room is posted to first; as the server sends in order, its event would already
        // be here once mine's is, so a single event proves it was never delivered.
        QVERIFY(post(QStringLiteral("alice"), other, QStringLiteral("よその部屋")) > 0);
        const qint64 expected = post(QStringLiteral("alice"), mine, QStringLiteral("この部屋"));
        QVERIFY(expected > 0);
        // The server sends in order, so the other room's post would have come first.
        QVERIFY(test::waitUntil(
            [&] { return !alice->eventsNamed(QStringLiteral("message.sent")).isEmpty(); }, bound));
        const auto sent = alice->eventsNamed(QStringLiteral("message.sent"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().channel, roomChannel(mine));
        const QJsonObject message = sent.first().data.value(QLatin1String("message")).toObject();
        QCOMPARE(message.value(QLatin1String("id")).toInteger(), expected);
        QCOMPARE(message.value(QLatin1String("body")).toString(), QStringLiteral("この部屋"));
    }

    // A room the user is not in is refused by the server; nothing of it arrives.
    void refusesRoomsOfOthers() {
        test::LogCapture logs;
        auto erin = clientOf(QStringLiteral("erin"));
        // The dev room is asked for first and refused, the general room after it; waiting on
        // general's subscription means dev's attempt has finished.
        erin->holds.push_back(test::await(erin->service->subscribeRoom(m_dev)));
        erin->holds.push_back(test::await(erin->service->subscribeRoom(m_general)));
        QVERIFY(waitSubscribed(logs, roomChannel(m_general), 1));
        // Exactly one failed authorisation for the dev channel is required, so the refusal is not
        // retried.
        QCOMPARE(logs.count(QStringLiteral("[Realtime] auth POST failed for ") +
                            roomChannel(m_dev) + QStringLiteral(": ")),
                 1);
        QVERIFY(logs.contains(QStringLiteral("[Realtime] could not authorize ") +
                              roomChannel(m_dev) + QStringLiteral(", skip subscribe")));
        // The refused channel is not counted among the subscribed ones.
        QCOMPARE(erin->service->subscribedChannels(), QStringList{roomChannel(m_general)});

        // Dev is posted first again, so arriving general's event means dev's would have come
        // already.
        QVERIFY(post(QStringLiteral("alice"), m_dev, QStringLiteral("開発だけの話")) > 0);
        QVERIFY(post(QStringLiteral("alice"), m_general, QStringLiteral("みなさんへ")) > 0);
        QVERIFY(test::waitUntil([&] { return !erin->events.isEmpty(); }, bound));
        QCOMPARE(erin->events.size(), 1);
        QCOMPARE(erin->events.first().channel, roomChannel(m_general));
        // A refused channel leaves the connection up.
        QVERIFY(erin->service->isConnected());
    }

    // Two users see each other online, one going idle is seen away (and reported to the
    // server), coming back is seen at once, and leaving takes the user offline.
    void presenceAndAwayOfTwoClients() {
        const qint64 bobId = m_accounts.value(QStringLiteral("bob")).id;
        const qint64 carolId = m_accounts.value(QStringLiteral("carol")).id;
        // Both subscribe to the presence channel, and each must see the other online before away
        // is tested.
        auto bob = clientOf(QStringLiteral("bob"));
        auto carol = clientOf(QStringLiteral("carol"));
        bob->holds.push_back(test::await(bob->service->subscribeOnline()));
        carol->holds.push_back(test::await(carol->service->subscribeOnline()));
        QVERIFY(test::waitUntil(
            [&] {
                return bob->service->currentOnlineUsers().contains(carolId) &&
                       carol->service->currentOnlineUsers().contains(bobId);
            },
            bound));
        QVERIFY(!carol->service->currentAwayUsers().contains(bobId));

        // Records every away set carol's service emits, so a short-lived change is not missed.
        QSignalSpy carolSeesAway(carol->service.get(), &RealtimeService::awayUsersChanged);
        // Bob counts as idle after 300 ms; the hour-long report interval keeps timed reports out
        // of the test.
        PresenceReporter reporter(
            bob->service->myDeviceId(),
            [api = QPointer<ApiClient>(bob->api.get())](bool away, QString deviceId) {
                return reportPresenceThrough(api, away, std::move(deviceId));
            },
            {.idleAfter = 300ms, .reportInterval = 1h});
        reporter.setRealtime(bob->service.get());
        reporter.start();
        // Two separate checks: carol sees bob away over her connection, and the server's stored
        // flag says away too.
        QVERIFY(test::waitUntil([&] { return carol->service->currentAwayUsers().contains(bobId); },
                                bound));
        QVERIFY(test::waitUntil([&] { return serverSaysAway(QStringLiteral("bob")); }, bound));

        // Input brings bob back; carol hears it (before the short idle time-out may strike
        // again, so the emitted sets are read rather than the current one).
        const qsizetype awaySeen = carolSeesAway.size();
        reporter.detector()->recordActivity();
        QVERIFY(test::waitUntil(
            [&] {
                // Any set emitted since the activity that lacks bob means carol saw him back, even
                // if idle strikes again right after.
                for (qsizetype i = awaySeen; i < carolSeesAway.size(); ++i) {
                    if (!carolSeesAway.at(i).at(0).value<QSet<qint64>>().contains(bobId))
                        return true;
                }
                return false;
            },
            bound));

        // Disconnecting takes bob offline for carol and clears him from her away set as well.
        test::await(bob->service->disconnect());
        QVERIFY(test::waitUntil(
            [&] { return !carol->service->currentOnlineUsers().contains(bobId); }, bound));
        QVERIFY(!carol->service->currentAwayUsers().contains(bobId));
    }

    // A typing notice from one copy shows for the other and ages out under a test clock.
    void typingSeenAndAgedOut() {
        // Shared so the nowMs lambda sees every later change; only alice's client runs on this
        // clock, dave's keeps the real one.
        auto now = std::make_shared<qint64>(1'700'000'000'000);
        RealtimeTimings timings = liveTimings();
        timings.nowMs = [now] { return *now; };
        const Account dave = m_accounts.value(QStringLiteral("dave"));

        test::LogCapture logs;
        auto alice = clientOf(QStringLiteral("alice"), timings);
        auto daveClient = clientOf(QStringLiteral("dave"));
        alice->holds.push_back(test::await(alice->service->subscribeRoom(m_general)));
        daveClient->holds.push_back(test::await(daveClient->service->subscribeRoom(m_general)));
        // Two subscriptions of the same channel, alice's and dave's, counted in one shared log.
        QVERIFY(waitSubscribed(logs, roomChannel(m_general), 2));

        // Alice's service needs the room's members to know typing users by id and name.
        alice->service->setRoomMembers(m_general, membersOf(m_general));
        QSignalSpy changed(alice->service.get(), &RealtimeService::typingChanged);
        daveClient->service->sendTyping(m_general, dave.name);
        QVERIFY(test::waitUntil([&] { return !changed.isEmpty(); }, bound));
        QCOMPARE(changed.first().at(0).toLongLong(), m_general);
        const QMap<qint64, QString> typing{{dave.id, dave.name}};
        QCOMPARE(alice->service->typingUsersForRoom(m_general), typing);
        // The re-check comes on its own, so a typing line can clear itself.
        QVERIFY(test::waitUntil([&] { return changed.size() >= 2; }, bound));
        QCOMPARE(changed.at(1).at(0).toLongLong(), m_general);

        *now += 5'900;
        // With the clock moved 5.9 s the notice still shows; at 6 s it is gone, so it expires
        // between those two points.
        QCOMPARE(alice->service->typingUsersForRoom(m_general), typing);
        *now += 100;
        QVERIFY(alice->service->typingUsersForRoom(m_general).isEmpty());
        // The sender never hears its own notice.
        QVERIFY(daveClient->service->typingUsersForRoom(m_general).isEmpty());
    }

    // After a lost connection the client connects again, subscribes the same channels in
    // the same order with a fresh authorisation, and hears events again.
    void reconnectsAfterTheConnectionIsLost() {
        const Account alice = m_accounts.value(QStringLiteral("alice"));
        // Subscribed in this order below; after the reconnection both the log lines and
        // subscribedChannels must keep it.
        const QStringList channels = {QStringLiteral("private-user.") + QString::number(alice.id),
                                      roomChannel(m_general), QStringLiteral("presence-online")};
        auto client = clientOf(QStringLiteral("alice"));
        // Held by pointer so it can be swapped for a fresh capture that sees only lines after the
        // cut.
        auto logs = std::make_unique<test::LogCapture>();
        client->holds.push_back(test::await(client->service->subscribeUser(alice.id)));
        client->holds.push_back(test::await(client->service->subscribeRoom(m_general)));
        client->holds.push_back(test::await(client->service->subscribeOnline()));
        for (const QString& channel : channels)
            QVERIFY(waitSubscribed(*logs, channel, 1));
        const QString firstSocket = client->service->socketId().value_or(QString());

        logs = std::make_unique<test::LogCapture>();
        m_relay->cutAll();
        // Exactly one new connected line: the client reconnected once, not repeatedly.
        QVERIFY(test::waitUntil(
            [&] { return logs->count(QStringLiteral("[Realtime] connected: socket_id=")) == 1; },
            bound));
        QVERIFY(logs->count(QStringLiteral("[Realtime] socket ")) >= 1); // closed or error
        for (const QString& channel : channels)
            QVERIFY(waitSubscribed(*logs, channel, 1));
        QCOMPARE(logs->linesStartingWith(QStringLiteral("[Realtime] subscribed: ")),
                 QStringList({QStringLiteral("[Realtime] subscribed: ") + channels.at(0),
                              QStringLiteral("[Realtime] subscribed: ") + channels.at(1),
                              QStringLiteral("[Realtime] subscribed: ") + channels.at(2)}));
        QCOMPARE(client->service->subscribedChannels(), channels);
        // A missing socket id falls back to the first one and so fails the check.
        QVERIFY(client->service->socketId().value_or(firstSocket) != firstSocket);
        // The first connection plus the one reconnection, counted by this test's fresh relay.
        QCOMPARE(m_relay->connectionCount(), 2);

        client->events.clear();
        // Bob's post must reach alice on the room channel and, as an unread change, on her user
        // channel.
        const qint64 posted = post(QStringLiteral("bob"), m_general, QStringLiteral("戻った?"));
        QVERIFY(posted > 0);
        QVERIFY(test::waitUntil(
            [&] {
                return !client->eventsNamed(QStringLiteral("message.sent")).isEmpty() &&
                       !client->eventsNamed(QStringLiteral("tenant.unread.changed")).isEmpty();
            },
            bound));
        QCOMPARE(client->eventsNamed(QStringLiteral("message.sent")).first().channel,
                 roomChannel(m_general));
        QCOMPARE(client->eventsNamed(QStringLiteral("tenant.unread.changed")).first().channel,
                 channels.at(0));
    }

    // A server out of reach for longer than one attempt: the client keeps trying with its
    // channels and gets them back once the server answers again.
    void reconnectsAfterALongerOutage() {
        const Account alice = m_accounts.value(QStringLiteral("alice"));
        const QStringList channels = {QStringLiteral("private-user.") + QString::number(alice.id),
                                      roomChannel(m_general)};
        RealtimeTimings timings = liveTimings();
        // Shortens the wait for a greeting that will not come while the relay refuses.
        timings.greetingTimeout = 1s;
        auto client = clientOf(QStringLiteral("alice"), timings);
        auto logs = std::make_unique<test::LogCapture>();
        client->holds.push_back(test::await(client->service->subscribeUser(alice.id)));
        client->holds.push_back(test::await(client->service->subscribeRoom(m_general)));
        for (const QString& channel : channels)
            QVERIFY(waitSubscribed(*logs, channel, 1));

        logs = std::make_unique<test::LogCapture>();
        // Refusing is set before the cut, so every reconnection attempt is accepted and dropped at
        // once.
        m_relay->setRefusing(true);
        m_relay->cutAll();
        // At least two failures show the client kept trying past its first attempt.
        QVERIFY(test::waitUntil(
            [&] {
                // Turned away before the greeting: each attempt fails at once.
                return logs->count(QStringLiteral("[Realtime] connect failed: ")) >= 2;
            },
            bound));
        // Once connections pass through again, the client must subscribe both channels anew.
        m_relay->setRefusing(false);
        for (const QString& channel : channels)
            QVERIFY(waitSubscribed(*logs, channel, 1));
        QCOMPARE(client->service->subscribedChannels(), channels);

        client->events.clear();
        QVERIFY(post(QStringLiteral("bob"), m_general, QStringLiteral("復旧しました")) > 0);
        QVERIFY(test::waitUntil(
            [&] { return !client->eventsNamed(QStringLiteral("message.sent")).isEmpty(); }, bound));
    }

    // After `disconnect` the client neither reconnects nor hears anything; others see it go.
    void disconnectIsFinal() {
        const qint64 daveId = m_accounts.value(QStringLiteral("dave")).id;
        test::LogCapture logs;
        auto carol = clientOf(QStringLiteral("carol"));
        auto dave = clientOf(QStringLiteral("dave"));
        for (Client* client : {carol.get(), dave.get()}) {
            client->holds.push_back(test::await(client->service->subscribeRoom(m_general)));
            client->holds.push_back(test::await(client->service->subscribeOnline()));
        }
        QVERIFY(waitSubscribed(logs, roomChannel(m_general), 2));
        QVERIFY(test::waitUntil(
            [&] { return carol->service->currentOnlineUsers().contains(daveId); }, bound));
        // Taken after both clients are up; any later connection would be a reconnection.
        const int connections = m_relay->connectionCount();

        test::await(dave->service->disconnect());
        // After disconnect the service reports its event stream as closed.
        QVERIFY(dave->service->eventsClosed());
        QVERIFY(test::waitUntil(
            [&] { return !carol->service->currentOnlineUsers().contains(daveId); }, bound));

        QVERIFY(post(QStringLiteral("alice"), m_general, QStringLiteral("まだいる?")) > 0);
        QVERIFY(test::waitUntil(
            [&] { return !carol->eventsNamed(QStringLiteral("message.sent")).isEmpty(); }, bound));
        // Carol's event shows the post went out, so an empty list for dave means he heard nothing.
        QVERIFY(dave->events.isEmpty());
        // Several reconnect delays pass without a new connection.
        QVERIFY(!test::waitUntil([&] { return m_relay->connectionCount() > connections; },
                                 5 * liveTimings().reconnectDelay));
        // Still not connected after the wait, so the disconnect stayed final.
        QVERIFY(!dave->service->isConnected());
    }
};

// Runs the tests under a QCoreApplication event loop without a GUI.
QTEST_GUILESS_MAIN(TestRealtimeLive)
#include "test_realtime_live.moc"
