// Channel authorisation through the API client: the form post, its headers, no token,
// refusals and the 401 that ends the session.
#include "fake_channel_auth.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "scripted_http_server.h"
#include "scripted_pusher_server.h"
#include "services/api/api_client.h"
#include "services/auth/token_storage.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QTest>

using namespace velmio;

// Uses the real API client as the service's channel authoriser, against a scripted HTTP server,
// with the token kept by TokenStorage.
class TestRealtimeApiAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    std::unique_ptr<test::ScriptedHttpServer> m_http;
    std::unique_ptr<test::ScriptedPusherServer> m_pusher;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    // Counts how often the API client reported a 401 through its unauthorized handler.
    int m_unauthorized = 0;

    // Here the service authorises through the API client and token storage instead of the fake
    // authoriser.
    std::unique_ptr<RealtimeService> makeService() {
        return std::make_unique<RealtimeService>(test::realtimeConfig(m_pusher->port()),
                                                 m_api.get(), m_tokens.get(), test::fastTimings());
    }

private Q_SLOTS:
    void initTestCase() {
        // No secure store: the token lives in the store's memory map.
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    }
    void cleanupTestCase() { m_bus.reset(); }

    // The HTTP server must listen before its base URL goes into the config. The token tok-123 is
    // written before the API client is built on the same storage.
    void init() {
        m_http = std::make_unique<test::ScriptedHttpServer>();
        QVERIFY(m_http->listen());
        m_pusher = std::make_unique<test::ScriptedPusherServer>();
        AppConfig config;
        config.applicationId = QStringLiteral("test.velmio.realtime");
        config.apiBaseUrl = m_http->baseUrl();
        m_tokens = std::make_unique<TokenStorage>(config);
        test::await(m_tokens->writeToken(QStringLiteral("tok-123")));
        m_api = std::make_unique<ApiClient>(config, m_tokens.get());
        m_unauthorized = 0;
        m_api->setUnauthorizedHandler([this] { ++m_unauthorized; });
    }

    // The API client is destroyed before the storage it points to. The token is cleared so the
    // next test starts from the same store.
    void cleanup() {
        m_api.reset();
        if (m_tokens)
            test::await(m_tokens->clear());
        m_tokens.reset();
        m_pusher.reset();
        m_http.reset();
    }

    // The single queued response answers the one auth request made for presence-online.
    void postsTheFormWithTheToken() {
        m_http->enqueue(test::ScriptedResponse::json(
            {{QStringLiteral("auth"), QStringLiteral("key:abc")},
             {QStringLiteral("channel_data"), QJsonObject{{QStringLiteral("user_id"), 12}}}}));
        auto service = makeService();
        const RealtimeSubscription online = test::await(service->subscribeOnline());

        QCOMPARE(m_http->requests().size(), 1);
        const auto request = m_http->last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/mobile/broadcasting/auth"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QVERIFY(request.header("content-type").startsWith("application/x-www-form-urlencoded"));
        const QUrlQuery form(QString::fromUtf8(request.body));
        // The form carries the id from the greeting of connection 1, which is 1001.42.
        QCOMPARE(form.queryItemValue(QStringLiteral("socket_id")), m_pusher->socketIdOf(1));
        QCOMPARE(form.queryItemValue(QStringLiteral("channel_name")),
                 QStringLiteral("presence-online"));

        QVERIFY(test::waitUntil([&] {
            return m_pusher->receivedWithEvent(QStringLiteral("pusher:subscribe")).size() == 1;
        }));
        const QJsonObject data = m_pusher->receivedWithEvent(QStringLiteral("pusher:subscribe"))
                                     .first()
                                     .value(QLatin1String("data"))
                                     .toObject();
        QCOMPARE(data.value(QLatin1String("auth")).toString(), QStringLiteral("key:abc"));
        // The channel_data object from the HTTP answer reaches the subscribe frame as compact JSON
        // text.
        QCOMPARE(data.value(QLatin1String("channel_data")).toString(),
                 QStringLiteral("{\"user_id\":12}"));
    }

    // With the token cleared, the client is expected to skip the HTTP request entirely, log that
    // it could not authorise, and keep no channel.
    void withoutTokenNothingIsAsked() {
        test::await(m_tokens->clear());
        auto service = makeService();
        test::LogCapture logs;
        test::await(service->subscribeRoom(5));
        QVERIFY(m_http->requests().isEmpty());
        QVERIFY(logs.contains(
            QStringLiteral("[Realtime] could not authorize private-room.5, skip subscribe")));
        QVERIFY(service->subscribedChannels().isEmpty());
    }

    void refusalsDropTheChannel_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("unauthorized");
        // A 403 refuses without touching the session; a 401 also calls the unauthorized handler
        // once.
        QTest::newRow("forbidden") << 403 << 0;
        QTest::newRow("session over") << 401 << 1;
    }

    void refusalsDropTheChannel() {
        QFETCH(int, status);
        QFETCH(int, unauthorized);
        m_http->enqueue(test::ScriptedResponse::json(
            {{QStringLiteral("message"), QStringLiteral("no")}}, status));
        auto service = makeService();
        test::LogCapture logs;
        test::await(service->subscribeRoom(5));

        const auto failures = logs.linesStartingWith(
            QStringLiteral("[Realtime] auth POST failed for private-room.5: "));
        QCOMPARE(failures.size(), 1);
        // The failure line names the status but never the bearer token.
        QVERIFY2(failures.first().contains(QString::number(status)), qPrintable(failures.first()));
        QVERIFY(!failures.first().contains(QStringLiteral("tok-123")));
        QCOMPARE(m_unauthorized, unauthorized);
        QVERIFY(service->subscribedChannels().isEmpty());
        // A refused channel leaves the socket itself connected.
        QVERIFY(service->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestRealtimeApiAuth)
#include "test_realtime_api_auth.moc"
