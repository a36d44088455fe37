// The live-data service over a whole run against the local server: one user signs in and
// out, another signs in in the same process, and the second session has everything live
// again (events, presence, typing, a reconnection after a cut line). Also: a burst of
// events costs at most two list reloads, and the badge takes only the settled total.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "fast_realtime_timings.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/unread_providers.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "services/live/live_session.h"
#include "services/live/room_members_feed.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"
#include "socket_relay.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

const QString tenant = QStringLiteral("velmio");
constexpr auto bound = 15s;

RealtimeTimings fastTimings() {
    RealtimeTimings timings = test::fastRealtimeTimings();
    timings.typingRecheck = 100ms;
    return timings;
}

QString subscribedLine(const QString& channel) {
    return QStringLiteral("[Realtime] subscribed: ") + channel;
}

} // namespace

class TestLiveSessions : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    test::DevServerFixture m_server;
    std::unique_ptr<test::SocketRelay> m_relay;
    QTemporaryDir m_sockets;
    std::unique_ptr<ProviderContainer> m_container;
    test::HeadlessSignIn* m_browser = nullptr;
    qint64 m_general = 0;

    LiveSyncService& live() { return m_container->read(liveSyncProvider); }
    AuthStateNotifier& session() { return m_container->read(authStateProvider); }

    // Signs in through the (headless) browser and chooses the tenant, as the screens do.
    AppUser signIn(const QString& email) {
        m_browser->setAccount(email, QStringLiteral("velmio-demo"));
        const AuthResult me = test::await(
            m_container->read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"), 20s);
        session().setLoggedIn(me.user, me.tenants);
        m_container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        return me.user;
    }

    bool listsLoaded() {
        auto rooms = m_container->watch(roomsProvider);
        auto dms = m_container->watch(dmListProvider);
        return rooms.value().hasValue() && !rooms.value().isLoading() && dms.value().hasValue() &&
               !dms.value().isLoading();
    }

    qint64 post(const QString& email, qint64 roomId, const QString& body) {
        const QString token = m_server.signIn(email);
        const auto reply = m_server.request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(roomId),
            token, {{QStringLiteral("body"), body}});
        return reply.status == 201
                   ? reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger()
                   : 0;
    }

    // A plain connection of carol's, beside the program.
    std::unique_ptr<RealtimeService> carolsConnection(std::unique_ptr<ApiClient>& api,
                                                      qint64& carolId, QString& carolName) {
        const QString token = m_server.signIn(QStringLiteral("carol@velmio.test"));
        const QJsonValue me = m_server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
                                  .json()[QStringLiteral("user")];
        carolId = me[QStringLiteral("id")].toInteger();
        carolName = me[QStringLiteral("name")].toString();
        api = std::make_unique<ApiClient>(m_container->config(),
                                          &m_container->read(tokenStorageProvider));
        api->setTokenOverride(token);
        auto carol = std::make_unique<RealtimeService>(m_container->config(), api.get(),
                                                       &m_container->read(tokenStorageProvider),
                                                       fastTimings());
        carol->setUserId(carolId);
        return carol;
    }

private Q_SLOTS:
    void initTestCase() {
        // Nothing answers for a secure store: the token store keeps its values in memory.
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
        m_relay = std::make_unique<test::SocketRelay>(
            static_cast<quint16>(m_server.webSocketUrl().port()));
        QVERIFY(m_relay->isListening());

        AppConfig config = m_server.clientConfig();
        config.realtimePort = m_relay->port();
        m_container = std::make_unique<ProviderContainer>(config);
        m_container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, fastTimings(),
                                       {.tenantRefresh = 1h, .badgeSettle = 20ms});
        });
        m_browser = test::HeadlessSignIn::install(*m_container, QStringLiteral("alice@velmio.test"),
                                                  m_sockets.path());
        m_container->read(authServiceProvider).setLimits({20s, 3s});
        QVERIFY(test::waitUntil([&] { return !session().state().isLoading(); }, bound));

        const QString alice = m_server.signIn(QStringLiteral("alice@velmio.test"));
        for (const auto& room : m_server.request("GET", "/api/mobile/velmio/rooms", alice)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("name")].toString() == QStringLiteral("全体"))
                m_general = room[QStringLiteral("id")].toInteger();
        }
        QVERIFY(m_general > 0);
    }

    void cleanupTestCase() {
        m_container.reset();
        m_relay.reset();
        m_server.stop();
        m_bus.reset();
    }

    void theSecondSessionIsLiveAgain() {
        // alice's session: her channels are subscribed.
        auto logs = std::make_unique<test::LogCapture>();
        const AppUser alice = signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY(live().realtime());
        QVERIFY(test::waitUntil(
            [&] { return logs->contains(subscribedLine(RealtimeChannels::user(alice.id))); },
            bound));
        QPointer<RealtimeService> first = live().realtime();

        test::await(session().logout(), 30s);
        QVERIFY(!live().realtime());
        QVERIFY(first.isNull() || first->isStopped());
        QVERIFY(test::waitUntil([&] { return first.isNull(); }, bound)); // gone with its session

        // bob's session, in the same process: a fresh connection with his channels only.
        logs = std::make_unique<test::LogCapture>();
        const AppUser bob = signIn(QStringLiteral("bob@velmio.test"));
        RealtimeService* second = live().realtime();
        QVERIFY(second && !second->isStopped());
        QVERIFY(test::waitUntil(
            [&] {
                return logs->contains(subscribedLine(RealtimeChannels::user(bob.id))) &&
                       logs->contains(subscribedLine(RealtimeChannels::online())) &&
                       logs->contains(subscribedLine(RealtimeChannels::room(m_general)));
            },
            bound));
        QVERIFY(!second->heldChannels().contains(RealtimeChannels::user(alice.id)));

        // Events reach the session's listeners.
        QList<std::pair<LiveEventKind, RealtimeEvent>> events;
        QObject listening; // the listener ends with this test
        connect(&live(), &LiveSyncService::eventArrived, &listening,
                [&events](LiveEventKind kind, const RealtimeEvent& e) {
                    events.append({kind, e});
                });
        QVERIFY(post(QStringLiteral("alice@velmio.test"), m_general, QStringLiteral("二度目")) > 0);
        QVERIFY(test::waitUntil(
            [&] {
                return std::any_of(events.cbegin(), events.cend(), [](const auto& e) {
                    return e.first == LiveEventKind::MessageSent;
                });
            },
            bound));

        // Presence and typing: carol comes online and types in the room everyone is in. The
        // room's members reach the typing state as the room screen would hand them over.
        RoomMembersFeed members(*m_container, live(), m_general);
        std::unique_ptr<ApiClient> carolApi;
        qint64 carolId = 0;
        QString carolName;
        auto carol = carolsConnection(carolApi, carolId, carolName);
        std::vector<RealtimeSubscription> carolHolds;
        carolHolds.push_back(test::await(carol->subscribeOnline()));
        carolHolds.push_back(test::await(carol->subscribeRoom(m_general)));
        auto online = m_container->watch(onlineUsersProvider);
        QVERIFY(
            test::waitUntil([&] { return online.value().valueOr({}).contains(carolId); }, bound));
        // Notices that claim to come from bob himself or from someone outside the room go
        // before carol's own, on the same line, so they have arrived once hers has.
        QVERIFY(test::waitUntil(
            [&] {
                for (const qint64 claimed : {bob.id, qint64(999'999)}) {
                    carol->setUserId(claimed);
                    carol->sendTyping(m_general, QStringLiteral("偽物"));
                }
                carol->setUserId(carolId);
                carol->sendTyping(m_general, QStringLiteral("偽物"));
                return second->typingUsersForRoom(m_general).contains(carolId);
            },
            bound));
        const QMap<qint64, QString> typing = second->typingUsersForRoom(m_general);
        QCOMPARE(typing.keys(), QList<qint64>{carolId});
        QCOMPARE(typing.value(carolId), carolName);

        // A cut line: the session connects again and hears events again.
        logs = std::make_unique<test::LogCapture>();
        m_relay->cutAll();
        QVERIFY(test::waitUntil(
            [&] { return logs->contains(subscribedLine(RealtimeChannels::user(bob.id))); }, bound));
        QCOMPARE(live().realtime(), second);
        events.clear();
        QVERIFY(post(QStringLiteral("alice@velmio.test"), m_general, QStringLiteral("戻った")) > 0);
        QVERIFY(test::waitUntil(
            [&] {
                return std::any_of(events.cbegin(), events.cend(), [](const auto& e) {
                    return e.first == LiveEventKind::MessageSent;
                });
            },
            bound));
        carolHolds.clear();
        carol.reset();
    }

    // Twenty message events in one go: the lists are read at once and once more after.
    void aBurstOfEventsReloadsTheListsTwice() {
        QVERIFY(live().realtime());
        QVERIFY(test::waitUntil([&] { return listsLoaded(); }, bound));
        auto rooms = m_container->watch(roomsProvider);
        int loads = 0;
        rooms.onChange(this, [&] {
            if (rooms.value().isLoading())
                ++loads;
        });
        const QString frame =
            QStringLiteral(R"({"event":"message.sent","channel":"private-room.%1","data":"{}"})");
        for (int i = 0; i < 20; ++i)
            live().realtime()->handleFrame(frame.arg(m_general));
        QCOMPARE(loads, 1);
        QVERIFY(test::waitUntil([&] { return loads == 2 && listsLoaded(); }, bound));
        QTest::qWait(200); // no third reload follows
        QCOMPARE(loads, 2);
    }

    // Switching tenants: the badge takes only the settled total, once, and the channels of
    // the rooms left behind are left.
    void aTenantSwitchSendsOneSettledTotal() {
        QVERIFY(test::waitUntil([&] { return listsLoaded(); }, bound));
        QVERIFY(live().session()->heldRoomIds().contains(m_general));
        test::LogCapture logs;
        m_container->set(currentTenantCodeProvider, std::optional<QString>("hoshizora"));
        QVERIFY(test::waitUntil([&] { return listsLoaded(); }, bound));
        const qint64 total = m_container->watch(totalUnreadProvider).value();
        const QString expected = QStringLiteral("[Badge] update -> ") + QString::number(total);
        QTest::qWait(200); // longer than the settle time: whatever is coming has come
        const QStringList sent = logs.linesStartingWith(QStringLiteral("[Badge] update -> "));
        QVERIFY2(sent.size() <= 1, qPrintable(sent.join(u'\n')));
        if (!sent.isEmpty())
            QCOMPARE(sent.first(), expected);
        // The rooms held now are exactly the new lists' rooms.
        QSet<qint64> heldRooms;
        for (const QString& channel : live().realtime()->heldChannels()) {
            if (const auto room = RealtimeChannels::roomIdOf(channel))
                heldRooms.insert(*room);
        }
        const QList<qint64> listed = live().session()->heldRoomIds();
        QCOMPARE(heldRooms, QSet<qint64>(listed.cbegin(), listed.cend()));
        QVERIFY(!heldRooms.contains(m_general));
    }
};

QTEST_GUILESS_MAIN(TestLiveSessions)
#include "test_live_sessions.moc"
