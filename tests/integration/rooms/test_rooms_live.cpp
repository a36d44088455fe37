// Two signed-in clients against the local server: alice creates a room with dave and starts
// a DM with him through the screens, and both show up in dave's narrow lists as soon as
// something happens in them, without dave asking for anything.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "fast_realtime_timings.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "routing/route_match.h"
#include "screens/dms/dm_list_screen.h"
#include "screens/dms/start_dm_sheet.h"
#include "screens/room_create/room_create_screen.h"
#include "screens/rooms/conversation_list_page.h"
#include "screens/rooms/rooms_screen.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "wait.h"
#include "widgets/pressable_row.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

const QString tenant = QStringLiteral("velmio");
constexpr auto bound = 20s;

// One running copy of the program: its container, its router and its user.
struct Client {
    QTemporaryDir sockets;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<AppRouter> router;
    AppUser user;
};

bool lists(ConversationListPage* page, qint64 roomId) {
    for (auto* row : page->rows())
        if (row->data().roomId == roomId)
            return true;
    return false;
}

} // namespace

class TestRoomsLive : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    test::DevServerFixture m_server;
    Client m_alice;
    Client m_dave;

    bool signIn(Client& client, const QString& email) {
        client.container = std::make_unique<ProviderContainer>(m_server.clientConfig());
        client.container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, test::fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
        test::HeadlessSignIn::install(*client.container, email, client.sockets.path());
        auto& session = client.container->read(authStateProvider);
        if (!test::waitUntil([&] { return !session.state().isLoading(); }, bound))
            return false;
        client.container->read(authServiceProvider).setLimits({20s, 3s});
        const AuthResult me = test::await(
            client.container->read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"),
            bound);
        // Without a secure store the token store keeps one token for the whole process: each
        // client talks to the server with a token of its own user.
        client.container->read(apiClientProvider).setTokenOverride(m_server.signIn(email));
        session.setLoggedIn(me.user, me.tenants);
        client.user = me.user;
        client.container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        client.container->read(liveSyncProvider); // as the root starts it
        client.router = std::make_unique<AppRouter>([] {
            return SessionView{false, true, true, true};
        });
        return true;
    }

    // alice writes into a room, as she would once it is open.
    void post(qint64 roomId, const QString& body) {
        const QString token = m_server.signIn(QStringLiteral("alice@velmio.test"));
        const auto reply = m_server.request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(roomId),
            token, {{QStringLiteral("body"), body}});
        QCOMPARE(reply.status, 201);
    }

    qint64 openedRoom(const Client& client) {
        return extractRoomId(client.router->location()).value_or(0);
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
        QVERIFY(signIn(m_alice, QStringLiteral("alice@velmio.test")));
        QVERIFY(signIn(m_dave, QStringLiteral("dave@velmio.test")));
    }

    void cleanupTestCase() {
        m_alice.container.reset();
        m_dave.container.reset();
        m_server.stop();
        m_bus.reset();
    }

    void newRoomAndDmReachTheOtherClientLive() {
        // dave looks at his narrow lists.
        RoomsScreen davesRooms(*m_dave.container, m_dave.router.get());
        davesRooms.resize(600, 700);
        davesRooms.show();
        DmListScreen davesDms(*m_dave.container, m_dave.router.get());
        davesDms.resize(600, 700);
        davesDms.show();
        QVERIFY(test::waitUntil([&] { return !davesRooms.page()->rows().isEmpty(); }, bound));

        // alice creates a room with dave, chosen through the member search.
        RoomCreateScreen create(*m_alice.container, m_alice.router.get());
        create.show();
        create.findChild<QLineEdit*>("nameField")->setText(QStringLiteral("新しい企画"));
        create.findChild<QLineEdit*>("memberSearch")->setText(QStringLiteral("dave"));
        QWidget* daveRow = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                daveRow =
                    create.findChild<QWidget*>(QStringLiteral("candidate-%1").arg(m_dave.user.id));
                return daveRow != nullptr;
            },
            bound));
        daveRow->findChild<QCheckBox*>("candidateCheck")->click();
        create.findChild<QPushButton*>("footerCreate")->click();
        QVERIFY(test::waitUntil([&] { return openedRoom(m_alice) > 0; }, bound));
        const qint64 room = openedRoom(m_alice);

        // alice starts a DM with dave from the picker.
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QPointer<StartDmSheet> sheet =
            StartDmSheet::show(*m_alice.container, m_alice.router.get(), &window);
        sheet->searchField()->setText(QStringLiteral("dave"));
        PressableRow* davePick = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                davePick = sheet ? sheet->findChild<PressableRow*>(
                                       QStringLiteral("userRow-%1").arg(m_dave.user.id))
                                 : nullptr;
                return davePick && sheet->rows().size() == 1;
            },
            bound));
        davePick->click();
        QVERIFY(test::waitUntil([&] { return openedRoom(m_alice) != room; }, bound));
        const qint64 dm = openedRoom(m_alice);
        QVERIFY(dm > 0);
        QVERIFY(!lists(davesDms.page(), dm)); // a DM they never had
        QVERIFY(test::waitUntil([&] { return sheet.isNull(); }, bound));

        // The first words in each reach dave's lists through his own channel.
        post(room, QStringLiteral("よろしく"));
        post(dm, QStringLiteral("ちょっといい?"));
        QVERIFY(test::waitUntil([&] { return lists(davesRooms.page(), room); }, bound));
        // The DM may show up with the room's reload, before its own first words have arrived.
        const auto excerpt = [&] {
            for (auto* row : davesDms.page()->rows())
                if (row->data().roomId == dm)
                    return row->data().subtitle;
            return QString();
        };
        QVERIFY(
            test::waitUntil([&] { return excerpt() == QStringLiteral("ちょっといい?"); }, bound));
    }
};

QTEST_MAIN(TestRoomsLive)
#include "test_rooms_live.moc"
