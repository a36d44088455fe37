/*
 * Brings up a keyring bus, a local server with realtime on and a provider container signed in as
 * alice, then gives tests helpers that read and change rooms through the server's HTTP API and
 * open chat screens. start must run first and return empty before any helper is used, because it
 * fills the tokens, the member ids and the general room that the helpers read. stop tears things
 * down in the reverse order of creation: router, container, server, bus. Typing notices are aged
 * by the shared static typingClock, which the live sync service reads in place of real time, so
 * tests move it on by hand.
 */
#pragma once

// Alice signed in against the local server with a live session, a router, and helpers that
// open a room's screen at a given window width and set rooms up through the server as others.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/header/chat_header.h"
#include "services/auth/auth_service.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"
#include "widgets/elided_label.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace velmio::test {

class SignedInRoomFixture {
public:
    // The limit for every wait in start and open; a step that takes longer makes start fail or
    // open return null.
    static constexpr auto bound = std::chrono::seconds(15);
    const QString tenant = QStringLiteral("velmio");

    // Held by pointer so that start creates it and stop destroys it last, after everything that
    // depends on it.
    std::unique_ptr<KeyringFixture> bus;
    DevServerFixture server;
    QTemporaryDir sockets;
    // Built only after the server is up, because it is made from the server's client
    // configuration.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<AppRouter> router;
    QString aliceToken;
    QString bobToken;
    // Filled by start from the general room's members; start fails unless it ends with exactly
    // five entries.
    QHash<QString, qint64> ids; // by e-mail's local part: alice, bob, carol, dave, erin
    // Stays 0 until start finds the room named 全体; roomNamed also returns 0 when no room has that
    // name.
    qint64 general = 0;
    // The clock that ages typing notices; tests move it on.
    static inline std::atomic<qint64> typingClock{1'000'000};

    // Empty when everything is up; otherwise what failed.
    QString start() {
        // The bus comes up first; if it fails, its error text is returned and nothing else is
        // started.
        bus = std::make_unique<KeyringFixture>(KeyringFixture::Mode::EmptyBus);
        if (!bus->start())
            return bus->error();
        DevServerFixture::Options options;
        // Realtime must be on, or the subscription that start waits for at the end would never
        // happen.
        options.realtime = true;
        if (!server.start(options))
            return server.errorText();
        container = std::make_unique<ProviderContainer>(server.clientConfig());
        // Set before anything reads the provider, so the service is built with these timings;
        // nowMs reads typingClock, so typing notices age only when a test moves that clock.
        container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            RealtimeTimings timings;
            timings.greetingTimeout = std::chrono::seconds(10);
            timings.reconnectDelay = std::chrono::milliseconds(200);
            timings.statusDelay = std::chrono::milliseconds(50);
            timings.nowMs = [] { return typingClock.load(); };
            return makeLiveSyncService(c, timings, {.tenantRefresh = std::chrono::hours(1)});
        });
        HeadlessSignIn::install(*container, QStringLiteral("alice@velmio.test"), sockets.path());
        auto& session = container->read(authStateProvider);
        // Login must wait until the auth state has finished loading, or setLoggedIn could be
        // overwritten by the load that is still running.
        if (!waitUntil([&] { return !session.state().isLoading(); }, bound))
            return QStringLiteral("session did not settle");
        container->read(authServiceProvider)
            .setLimits({std::chrono::seconds(20), std::chrono::seconds(3)});
        // Login may take up to 20 seconds; its user and tenants then mark the session as signed
        // in.
        const AuthResult me =
            await(container->read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"),
                  std::chrono::seconds(20));
        session.setLoggedIn(me.user, me.tenants);
        container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        // The router sees a fixed session view that is fully signed in with a tenant chosen,
        // whatever the auth state says.
        router = std::make_unique<AppRouter>([] {
            return SessionView{
                .loading = false, .signedIn = true, .hasTenants = true, .tenantChosen = true};
        });
        router->go(QStringLiteral("/rooms"));

        // These tokens come from the server's own sign-in and are used for direct HTTP calls made
        // as alice and as bob.
        aliceToken = server.signIn(QStringLiteral("alice@velmio.test"));
        bobToken = server.signIn(QStringLiteral("bob@velmio.test"));
        general = roomNamed(QStringLiteral("全体"));
        for (const auto& m : request("GET", QStringLiteral("/rooms/%1").arg(general), aliceToken)
                                 .json()[QStringLiteral("room")][QStringLiteral("members")]
                                 .toArray())
            ids.insert(m[QStringLiteral("email")].toString().section(u'@', 0, 0),
                       m[QStringLiteral("id")].toInteger());
        // general <= 0 catches roomNamed's 0 for a missing room.
        if (general <= 0 || ids.size() != 5)
            return QStringLiteral("demo rooms not found");
        // Ready only once realtime is connected and subscribed to the general room's channel,
        // which the typing frames of the tests are sent on.
        if (!waitUntil(
                [&] {
                    auto* realtime = live().realtime();
                    return realtime && realtime->isConnected() &&
                           realtime->subscribedChannels().contains(RealtimeChannels::room(general));
                },
                bound))
            return QStringLiteral("live session did not start");
        // An empty string means everything started.
        return {};
    }

    void stop() {
        router.reset();
        container.reset();
        server.stop();
        bus.reset();
    }

    LiveSyncService& live() { return container->read(liveSyncProvider); }

    // Example: path("/rooms") gives "/api/mobile/velmio/rooms".
    QString path(const QString& rest) const {
        return QStringLiteral("/api/mobile/%1%2").arg(tenant, rest);
    }

    DevServerFixture::Reply request(const QByteArray& method, const QString& rest,
                                    const QString& token, const QJsonObject& json = {}) {
        return server.request(method, path(rest), token, json);
    }

    // Returns the first room in alice's list with exactly this name, or 0 if none matches.
    qint64 roomNamed(const QString& name) {
        for (const auto& room : request("GET", QStringLiteral("/rooms"), aliceToken)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("name")].toString() == name)
                return room[QStringLiteral("id")].toInteger();
        }
        return 0;
    }

    // The DM-family room of the given type whose members are exactly alice and `others`.
    qint64 dmWith(const QString& type, QList<qint64> others) {
        for (const auto& room : request("GET", QStringLiteral("/dm"), aliceToken)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            // Rooms of other types are skipped before their members are fetched.
            if (room[QStringLiteral("type")].toString() != type)
                continue;
            const qint64 id = room[QStringLiteral("id")].toInteger();
            QList<qint64> members;
            for (const auto& m : request("GET", QStringLiteral("/rooms/%1").arg(id), aliceToken)
                                     .json()[QStringLiteral("room")][QStringLiteral("members")]
                                     .toArray())
                members << m[QStringLiteral("id")].toInteger();
            // Alice is added so the lists can be compared whole. Example: others {bob} becomes
            // {alice, bob}, which matches a direct room's two members.
            others << ids.value(QStringLiteral("alice"));
            std::sort(members.begin(), members.end());
            std::sort(others.begin(), others.end());
            // Drops zero ids, which ids.value gives for an unknown name, so they cannot block a
            // match.
            others.removeAll(0);
            if (members == others)
                return id;
            // Takes alice back out, so the next room is compared against the caller's list alone.
            others.removeOne(ids.value(QStringLiteral("alice")));
        }
        // 0 when no room of the type has exactly these members.
        return 0;
    }

    // A new group made by the owner whose token is given, with these members.
    qint64 newGroup(const QString& token, const QString& name, QList<qint64> members,
                    const QString& description = {}) {
        QJsonArray list;
        for (qint64 id : members)
            list << id;
        QJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("member_user_ids"), list}};
        // The description key is sent only when one is given.
        if (!description.isEmpty())
            body.insert(QStringLiteral("description"), description);
        // toInteger gives 0 when the reply has no room id.
        return request("POST", QStringLiteral("/rooms"), token, body)
            .json()[QStringLiteral("room")][QStringLiteral("id")]
            .toInteger();
    }

    // Returns the HTTP status of the request; groupWithAliceAs does not check it.
    int addMember(const QString& token, qint64 roomId, qint64 userId, const QString& role) {
        return request("POST", QStringLiteral("/rooms/%1/members").arg(roomId), token,
                       {{QStringLiteral("user_id"), userId}, {QStringLiteral("role"), role}})
            .status;
    }

    // A room where alice has the role: "owner" (her own group), "admin" or "member" (bob's).
    qint64 groupWithAliceAs(const QString& role, const QString& name) {
        const qint64 alice = ids.value(QStringLiteral("alice"));
        const qint64 carol = ids.value(QStringLiteral("carol"));
        // As owner, alice creates the group herself; for any other role bob creates it with carol
        // and then adds alice with that role.
        if (role == QLatin1String("owner"))
            return newGroup(aliceToken, name, {carol});
        const qint64 room = newGroup(bobToken, name, {carol});
        addMember(bobToken, room, alice, role);
        return room;
    }

    // The room's screen in a window of the given width, once its detail has loaded.
    std::unique_ptr<ChatScreen> open(qint64 roomId, int width) {
        // Height is fixed at 640, so only the width decides the layout.
        auto screen = std::make_unique<ChatScreen>(*container, router.get(), roomId, std::nullopt);
        screen->resize(width, 640);
        screen->show();
        // Returns null if the detail does not load within bound, so callers check the result
        // before using it.
        if (!waitUntil([&] { return screen->model()->detail().has_value(); }, bound))
            return nullptr;
        return screen;
    }

    static QString titleOf(ChatScreen& screen) {
        // Reads fullText, not the text that may have been shortened, and expects the label to
        // exist.
        return screen.findChild<ElidedLabel*>(QStringLiteral("chatTitle"))->fullText();
    }
};

} // namespace velmio::test
