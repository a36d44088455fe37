// The program against a local server that misbehaves: the real-time side goes away for a
// while, every request fails, answers come too late. Nothing shown is lost or doubled, the
// user is told what failed, and everything comes back by itself once the server does.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "fast_realtime_timings.h"
#include "free_port.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "message_lists.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/chat/chat_room_model.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

const QString tenant = QStringLiteral("velmio");
constexpr auto bound = 20s;

} // namespace

class TestReliabilityE2e : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;
    std::unique_ptr<ProviderContainer> m_container;
    QString m_bob;
    qint64 m_general = 0;

    LiveSyncService& live() { return m_container->read(liveSyncProvider); }

    // Switches a fault of the server and waits until it took it.
    bool fault(const QString& command) {
        const QString line = QStringLiteral("fault switched: ") + command;
        const int before = m_server.log().count(line);
        m_server.process().write((command + QLatin1Char('\n')).toUtf8());
        return test::waitUntil([&] { return m_server.log().count(line) > before; }, bound);
    }

    QString roomPath(const QString& rest) const {
        return QStringLiteral("/api/mobile/%1/rooms/%2/%3").arg(tenant).arg(m_general).arg(rest);
    }

    qint64 bobPosts(const QString& body) {
        const auto reply = m_server.request("POST", roomPath(QStringLiteral("messages")), m_bob,
                                            {{QStringLiteral("body"), body}});
        return reply.status == 201
                   ? reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger()
                   : 0;
    }

    int bobDoes(const QByteArray& method, qint64 messageId, const QString& what,
                const QJsonObject& body = {}) {
        return m_server
            .request(
                method,
                QStringLiteral("/api/mobile/%1/messages/%2%3").arg(tenant).arg(messageId).arg(what),
                m_bob, body)
            .status;
    }

    // The room opened as the chat screen opens it, followed live.
    std::unique_ptr<ChatRoomModel> openRoom() {
        auto model = std::make_unique<ChatRoomModel>(*m_container, m_general);
        model->open();
        if (!test::waitUntil([&] { return !model->isLoading() && model->isLive(); }, bound))
            return nullptr;
        // The room's channel is subscribed once the connection says so.
        const QString channel = QStringLiteral("private-room.%1").arg(m_general);
        if (!test::waitUntil(
                [&] {
                    auto* realtime = live().realtime();
                    return realtime && realtime->isConnected() &&
                           realtime->subscribedChannels().contains(channel);
                },
                bound))
            return nullptr;
        return model;
    }

private Q_SLOTS:
    // A test that failed half-way leaves no fault behind for the next.
    void cleanup() {
        for (const char* command : {"realtime up", "http-fail 0", "http-delay 0"})
            m_server.process().write(QByteArray(command) + '\n');
        m_container->read(apiClientProvider).setTimeouts({});
    }

    void initTestCase() {
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        // The private bus stands in for the system bus too, where the test plays logind.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->busAddress().toUtf8());
        test::DevServerFixture::Options options;
        options.realtime = true;
        options.extraArguments = {QStringLiteral("--fault-control")};
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));

        m_container = std::make_unique<ProviderContainer>(m_server.clientConfig());
        m_container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, test::fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
        test::HeadlessSignIn::install(*m_container, QStringLiteral("alice@velmio.test"),
                                      m_sockets.path());
        m_container->read(authServiceProvider).setLimits({20s, 3s});
        auto& session = m_container->read(authStateProvider);
        QVERIFY(test::waitUntil([&] { return !session.state().isLoading(); }, bound));
        const AuthResult me = test::await(
            m_container->read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"), 20s);
        session.setLoggedIn(me.user, me.tenants);
        m_container->set(currentTenantCodeProvider, std::optional<QString>(tenant));

        m_bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        for (const auto& room : m_server.request("GET", "/api/mobile/velmio/rooms", m_bob)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("name")].toString() == QStringLiteral("全体"))
                m_general = room[QStringLiteral("id")].toInteger();
        }
        QVERIFY(m_general > 0);
    }

    // What another user did while the connection was down shows once, in order, in the room
    // that stayed open: new messages, an edit, a deletion and a reaction.
    void outageMissesNothing() {
        const qint64 edited = bobPosts(QStringLiteral("直す前"));
        const qint64 deleted = bobPosts(QStringLiteral("消される"));
        const qint64 reacted = bobPosts(QStringLiteral("反応される"));
        QVERIFY(edited && deleted && reacted);
        auto model = openRoom();
        QVERIFY(model);
        QVERIFY(model->contains(deleted));

        QSignalSpy resumed(&live(), &LiveSyncService::resumed);
        QSignalSpy connection(&live(), &LiveSyncService::connectionChanged);
        QVERIFY(fault(QStringLiteral("realtime down")));
        QVERIFY(test::waitUntil([&] { return !live().realtime()->isConnected(); }, bound));
        QVERIFY(test::waitUntil([&] { return !connection.isEmpty(); }, bound));
        QCOMPARE(connection.first().first().toBool(), false); // what the offline line follows

        const qint64 first = bobPosts(QStringLiteral("停電中 1"));
        const qint64 second = bobPosts(QStringLiteral("停電中 2"));
        QVERIFY(first && second);
        QCOMPARE(bobDoes("PATCH", edited, {}, {{QStringLiteral("body"), QStringLiteral("直した")}}),
                 200);
        QCOMPARE(bobDoes("DELETE", deleted, {}), 204);
        QCOMPARE(bobDoes("POST", reacted, QStringLiteral("/reactions"),
                         {{QStringLiteral("emoji"), QStringLiteral("🎉")}}),
                 200);
        QVERIFY(!model->contains(first)); // nothing came through while down

        QVERIFY(fault(QStringLiteral("realtime up")));
        QVERIFY(test::waitUntil([&] { return !resumed.isEmpty(); }, bound));
        QVERIFY(connection.last().first().toBool());
        QVERIFY(test::waitUntil([&] { return model->contains(second); }, bound));
        QVERIFY(test::waitUntil([&] { return !model->contains(deleted); }, bound));

        const QList<qint64> ids = test::idsOf(model->messages());
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), ids.size()); // no duplicates
        QVERIFY(ids.indexOf(edited) < ids.indexOf(reacted));
        QVERIFY(ids.indexOf(reacted) < ids.indexOf(first));
        QCOMPARE(ids.indexOf(first), ids.size() - 2);
        QCOMPARE(ids.last(), second);
        for (const auto& m : model->messages()) {
            if (m.id == edited) {
                QCOMPARE(m.body, QStringLiteral("直した"));
                QVERIFY(m.isEdited());
            }
            if (m.id == reacted)
                QVERIFY(!m.reactionSummary.isEmpty());
        }

        // Live again: the next message comes through the socket.
        const qint64 after = bobPosts(QStringLiteral("復旧後"));
        QVERIFY(test::waitUntil([&] { return model->contains(after); }, bound));
        QCOMPARE(model->messages().last().id, after);
    }

    // A server answering 500 to everything: the room says so in its notice; once the server
    // is well again a reconnection catches up without reopening anything.
    void failingServerIsReportedAndRecovered() {
        auto model = openRoom();
        QVERIFY(model);
        QVERIFY(fault(QStringLiteral("http-fail 500")));
        auto failing = std::make_unique<ChatRoomModel>(*m_container, m_general);
        QSignalSpy failed(failing.get(), &ChatRoomModel::firstPageFailed);
        failing->open();
        QVERIFY(failed.wait(int(std::chrono::milliseconds(bound).count())));
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(!failing->isLoading());

        // The catch-up after a cut fails too, and leaves the loaded messages as they were.
        const QList<qint64> before = test::idsOf(model->messages());
        test::LogCapture capture;
        QVERIFY(fault(QStringLiteral("realtime down")));
        QVERIFY(test::waitUntil([&] { return !live().realtime()->isConnected(); }, bound));
        QVERIFY(fault(QStringLiteral("http-fail 0")));
        const qint64 posted = bobPosts(QStringLiteral("障害中の投稿"));
        QVERIFY(posted);
        QVERIFY(fault(QStringLiteral("http-fail 500")));
        QVERIFY(fault(QStringLiteral("realtime up")));
        // Channel authorisation and the catch-up fail while the server fails; the messages
        // shown stay as they were.
        QVERIFY(test::waitUntil(
            [&] { return capture.contains(QStringLiteral("catching up failed")); }, bound));
        QCOMPARE(test::idsOf(model->messages()), before);

        QVERIFY(fault(QStringLiteral("http-fail 0")));
        QVERIFY(fault(QStringLiteral("realtime down")));
        QVERIFY(fault(QStringLiteral("realtime up")));
        QVERIFY(test::waitUntil([&] { return model->contains(posted); }, bound));
    }

    // Answers later than the client's time limit end as failures, not as a hang; the
    // program goes on once answers are on time again. Meanwhile the service counts as lost
    // (what the offline line follows) though the live connection stood all along.
    void lateAnswersTimeOut() {
        auto model = openRoom();
        QVERIFY(model);
        QSignalSpy connection(&live(), &LiveSyncService::connectionChanged);
        m_container->read(apiClientProvider).setTimeouts({1s, 1s});
        QVERIFY(fault(QStringLiteral("http-delay 3000")));
        auto late = std::make_unique<ChatRoomModel>(*m_container, m_general);
        QSignalSpy failed(late.get(), &ChatRoomModel::firstPageFailed);
        late->open();
        QVERIFY(failed.wait(int(std::chrono::milliseconds(bound).count())));
        QVERIFY(live().realtime()->isConnected());
        QCOMPARE(connection.size(), 1);
        QCOMPARE(connection.last().first().toBool(), false);
        QVERIFY(fault(QStringLiteral("http-delay 0")));
        m_container->read(apiClientProvider).setTimeouts({});
        test::await(model->loadReceipts(), bound);
        QCOMPARE(connection.size(), 2);
        QCOMPARE(connection.last().first().toBool(), true);
        const qint64 posted = bobPosts(QStringLiteral("間に合った"));
        QVERIFY(test::waitUntil([&] { return model->contains(posted); }, bound));
    }

    // A machine that slept: its socket looked open all along, but what was sent meanwhile
    // never came. Waking from sleep reads the open room anew.
    void wakeCatchesUp() {
        auto model = openRoom();
        QVERIFY(model);
        QVERIFY(fault(QStringLiteral("realtime mute")));
        const qint64 missed = bobPosts(QStringLiteral("眠っている間"));
        QVERIFY(missed);
        QVERIFY(!model->contains(missed));
        QVERIFY(fault(QStringLiteral("realtime up")));
        QVERIFY(live().realtime()->isConnected()); // no reconnection to catch up on

        QDBusConnection logind =
            QDBusConnection::connectToBus(m_bus->busAddress(), QStringLiteral("logind"));
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        QDBusMessage woke = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        woke << false;
        QVERIFY(logind.send(woke));
        QVERIFY(test::waitUntil([&] { return model->contains(missed); }, bound));
        QCOMPARE(model->messages().last().id, missed);
        logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }

    // The server stops and starts again on the same addresses with the database it kept: the
    // program, left open, reconnects by itself, still signed in, and is live again.
    void serverRestartWithKeptDatabase() {
        QTemporaryDir data;
        QTemporaryDir sockets;
        test::DevServerFixture server;
        test::DevServerFixture::Options options;
        options.realtime = true;
        options.extraArguments = {
            QStringLiteral("--port"),    QString::number(test::freePort()),
            QStringLiteral("--ws-port"), QString::number(test::freePort()),
            QStringLiteral("--db"),      data.filePath(QStringLiteral("velmio.sqlite"))};
        QVERIFY2(server.start(options), qPrintable(server.errorText()));

        ProviderContainer container(server.clientConfig());
        container.overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, test::fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
        test::HeadlessSignIn::install(container, QStringLiteral("carol@velmio.test"),
                                      sockets.path());
        auto& session = container.read(authStateProvider);
        QVERIFY(test::waitUntil([&] { return !session.state().isLoading(); }, bound));
        const AuthResult me = test::await(
            container.read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"), bound);
        session.setLoggedIn(me.user, me.tenants);
        container.set(currentTenantCodeProvider, std::optional<QString>(tenant));
        ChatRoomModel model(container, m_general);
        model.open();
        QVERIFY(test::waitUntil([&] { return !model.isLoading() && model.isLive(); }, bound));
        auto& live = container.read(liveSyncProvider);
        QVERIFY(test::waitUntil([&] { return live.realtime() && live.realtime()->isConnected(); },
                                bound));

        server.stop();
        QVERIFY(test::waitUntil([&] { return !live.realtime()->isConnected(); }, bound));
        QSignalSpy resumed(&live, &LiveSyncService::resumed);
        options.seedDemo = false; // the kept database has everything
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
        QVERIFY(test::waitUntil([&] { return !resumed.isEmpty(); }, bound));
        QVERIFY(session.snapshot().isSignedIn());

        const QString dave = server.signIn(QStringLiteral("dave@velmio.test"));
        const auto reply = server.request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(m_general),
            dave, {{QStringLiteral("body"), QStringLiteral("再起動の後")}});
        QCOMPARE(reply.status, 201);
        const qint64 id = reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
        QVERIFY(test::waitUntil([&] { return model.contains(id); }, bound));
    }
};

QTEST_MAIN(TestReliabilityE2e)
#include "test_reliability_e2e.moc"
