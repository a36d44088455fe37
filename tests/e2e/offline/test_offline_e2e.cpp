// The program keeps working while the server cannot be reached: the open room stays readable,
// messages written meanwhile wait in the outbox (kept across a restart of the program) and
// reach the server once each, in order, when it is back; a send whose answer was lost is not
// sent twice; a message the server refuses keeps its text for a retry or a discard.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "fast_realtime_timings.h"
#include "free_port.h"
#include "headless_sign_in.h"
#include "message_lists.h"
#include "providers/auth_state_notifier.h"
#include "providers/outbox_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "screens/chat/chat_room_model.h"
#include "services/api/api_client.h"
#include "services/auth/auth_service.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

const QString tenant = QStringLiteral("velmio");
constexpr auto bound = 20s;

} // namespace

class TestOfflineE2e : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    QTemporaryDir m_stores;
    QTemporaryDir m_sockets;
    test::DevServerFixture m_server;
    test::DevServerFixture::Options m_options;
    QString m_bob;
    qint64 m_general = 0;

    // One run of the program: its own services over the shared store folder, signed in as
    // alice in the demo tenant.
    std::unique_ptr<ProviderContainer> startProgram() {
        auto container = std::make_unique<ProviderContainer>(m_server.clientConfig());
        container->overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, test::fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
        container->overrideWith(localStoreProvider, [this](ProviderContainer&) {
            return std::make_unique<LocalStore>(m_stores.path());
        });
        container->overrideWith(outboxDeliveryProvider, [](ProviderContainer& c) {
            return makeOutboxDelivery(c, {.firstRetry = 200ms, .maxRetry = 1s});
        });
        test::HeadlessSignIn::install(*container, QStringLiteral("alice@velmio.test"),
                                      m_sockets.path());
        auto& session = container->read(authStateProvider);
        if (!test::waitUntil([&] { return !session.state().isLoading(); }, bound))
            return nullptr;
        const AuthResult me = test::await(
            container->read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"), bound);
        session.setLoggedIn(me.user, me.tenants);
        container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        container->read(outboxDeliveryProvider).deliverSoon();
        return container;
    }

    static bool isConnected(ProviderContainer& container) {
        auto* realtime = container.read(liveSyncProvider).realtime();
        return realtime && realtime->isConnected();
    }

    std::unique_ptr<ChatRoomModel> openRoom(ProviderContainer& container) {
        auto model = std::make_unique<ChatRoomModel>(container, m_general);
        model->open();
        if (!test::waitUntil([&] { return !model->isLoading() && model->isLive(); }, bound) ||
            !test::waitUntil([&] { return isConnected(container); }, bound))
            return nullptr;
        return model;
    }

    QList<ChatMessage> serverPage() {
        const auto reply = m_server.request(
            "GET", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(m_general),
            m_bob);
        return MessagePage::fromJson(reply.json()).messages;
    }

    bool fault(const QString& command) {
        const QString line = QStringLiteral("fault switched: ") + command;
        const int before = m_server.log().count(line);
        m_server.process().write((command + QLatin1Char('\n')).toUtf8());
        return test::waitUntil([&] { return m_server.log().count(line) > before; }, bound);
    }

    qint64 bobPosts(const QString& body) {
        const auto reply = m_server.request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(m_general),
            m_bob, {{QStringLiteral("body"), body}});
        return reply.status == 201
                   ? reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger()
                   : 0;
    }

private Q_SLOTS:
    void initTestCase() {
        m_options.realtime = true;
        m_options.extraArguments = {QStringLiteral("--fault-control"),
                                    QStringLiteral("--port"),
                                    QString::number(test::freePort()),
                                    QStringLiteral("--ws-port"),
                                    QString::number(test::freePort()),
                                    QStringLiteral("--db"),
                                    m_data.filePath(QStringLiteral("velmio.sqlite"))};
        QVERIFY2(m_server.start(m_options), qPrintable(m_server.errorText()));
        m_bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        m_general = m_server.roomNamed(tenant, m_bob, QStringLiteral("全体"));
        QVERIFY(m_general > 0);
    }

    void cleanup() {
        for (const char* command : {"http-fail 0", "http-delay 0"})
            m_server.process().write(QByteArray(command) + '\n');
    }

    // The server stops while a room is open: the room stays readable and three messages wait
    // in the outbox. The program quits and starts again; once the server is back the three
    // reach it once each, in order, after what another user wrote meanwhile.
    void writtenOfflineArriveOnceInOrderAfterARestart() {
        const QStringList texts{QStringLiteral("圏外 1"), QStringLiteral("圏外 2"),
                                QStringLiteral("圏外 3")};
        {
            auto program = startProgram();
            QVERIFY(program);
            auto model = openRoom(*program);
            QVERIFY(model);
            const qsizetype shown = model->messages().size();
            QVERIFY(shown > 0);

            m_server.stop();
            QVERIFY(test::waitUntil([&] { return !isConnected(*program); }, bound));
            for (const QString& text : texts)
                test::await(model->sendMessage(text, {}, std::nullopt), bound);
            QCOMPARE(model->messages().size(), shown); // still readable, nothing lost
            const QList<OutboxEntry> waiting = model->outgoing();
            QCOMPARE(waiting.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(waiting.at(i).body, texts.at(i));
                QVERIFY(!waiting.at(i).isFailed());
            }
        } // the program quits with the server still down

        m_options.seedDemo = false; // the kept database has everything
        QVERIFY2(m_server.start(m_options), qPrintable(m_server.errorText()));
        m_bob = m_server.signIn(QStringLiteral("bob@velmio.test"));
        const qint64 meanwhile = bobPosts(QStringLiteral("その間に"));
        QVERIFY(meanwhile > 0);

        auto program = startProgram();
        QVERIFY(program);
        auto model = openRoom(*program);
        QVERIFY(model);
        QVERIFY(test::waitUntil([&] { return model->outgoing().isEmpty(); }, bound));
        QVERIFY(test::waitUntil([&] { return test::countOf(model->messages(), texts.last()) == 1; },
                                bound));
        QList<qint64> order;
        for (const QString& text : texts) {
            QCOMPARE(test::countOf(model->messages(), text), 1);
            QCOMPARE(test::countOf(serverPage(), text), 1);
        }
        for (const ChatMessage& message : model->messages()) {
            if (message.id == meanwhile || texts.contains(message.body.value_or(QString())))
                order << message.id;
        }
        QCOMPARE(order.size(), 4);
        QCOMPARE(order.first(), meanwhile);
        QVERIFY(std::is_sorted(order.cbegin(), order.cend()));
    }

    // The server takes a message but its answer comes after the client gave up: the message
    // waits, the room is looked at before it is sent again, and it is there once.
    void aSendWhoseAnswerWasLostIsNotSentTwice() {
        auto program = startProgram();
        QVERIFY(program);
        auto model = openRoom(*program);
        QVERIFY(model);
        program->read(apiClientProvider).setTimeouts({.connect = 5s, .receive = 1s});
        QVERIFY(fault(QStringLiteral("http-delay 2000")));
        const QString text = QStringLiteral("一度だけ");
        test::await(model->sendMessage(text, {}, std::nullopt), bound);
        QCOMPARE(model->outgoing().size(), 1);
        QVERIFY(model->outgoing().first().attempted);
        QVERIFY(fault(QStringLiteral("http-delay 0")));
        QVERIFY(test::waitUntil([&] { return model->outgoing().isEmpty(); }, bound));
        QVERIFY(
            test::waitUntil([&] { return test::countOf(model->messages(), text) == 1; }, bound));
        QCOMPARE(test::countOf(serverPage(), text), 1);
    }

    // A message the server refuses shows why and keeps its text: a retry sends it once the
    // server takes it, a discard removes it, also from the store.
    void aRefusedMessageWaitsForRetryOrDiscard() {
        auto program = startProgram();
        QVERIFY(program);
        auto model = openRoom(*program);
        QVERIFY(model);
        const StoreKey key{program->read(authStateProvider).snapshot().user->id, tenant};
        QVERIFY(fault(QStringLiteral("http-fail 403")));
        auto& outbox = program->read(outboxProvider);
        outbox.add(key, m_general, QStringLiteral("断られる 1"), std::nullopt);
        outbox.add(key, m_general, QStringLiteral("断られる 2"), std::nullopt);
        QVERIFY(test::waitUntil(
            [&] {
                const auto entries = model->outgoing();
                return entries.size() == 2 && entries.at(0).isFailed() && entries.at(1).isFailed();
            },
            bound));
        QVERIFY(model->outgoing().first().error->contains(QStringLiteral("403")));
        QVERIFY(fault(QStringLiteral("http-fail 0")));

        const QList<OutboxEntry> refused = model->outgoing();
        model->retryOutgoing(refused.at(0).localId);
        model->discardOutgoing(refused.at(1).localId);
        QVERIFY(test::waitUntil([&] { return model->outgoing().isEmpty(); }, bound));
        QVERIFY(test::waitUntil(
            [&] { return test::countOf(model->messages(), QStringLiteral("断られる 1")) == 1; },
            bound));
        QCOMPARE(test::countOf(serverPage(), QStringLiteral("断られる 2")), 0);
        QVERIFY(program->read(localStoreProvider).outbox(key).isEmpty());
    }
};

QTEST_MAIN(TestOfflineE2e)
#include "test_offline_e2e.moc"
