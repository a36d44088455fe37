// The HTTP client against a scripted server: headers, token, bodies, failures, time limits.
#include "core/log.h"
#include "core/log_text.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "scripted_http_server.h"
#include "services/api/api_client.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace velmio;
using namespace std::chrono_literals;
using Kind = ApiError::Kind;

// Registered so QFETCH can carry these types through data rows.
Q_DECLARE_METATYPE(ApiRequestBody)
Q_DECLARE_METATYPE(test::ScriptedResponse)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Runs a request that must fail and returns its error.
ApiError failureOf(QCoro::Task<ApiResponse> task) {
    // Only ApiError is caught; await's std::runtime_error after the bound passes, and any other
    // exception, reach the test as they are.
    try {
        test::await(std::move(task), 10s);
    } catch (const ApiError& error) {
        return error;
    }
    // A request that succeeds counts as a failure of the test.
    throw std::runtime_error("the request did not fail");
}

// Answers one request with `total` bytes of "x" in 1 MiB pieces, on its own thread and as
// fast as the connection takes them, until all are out or the client goes away.
class FloodingHttpServer {
public:
    // The thread starts in the member initializer; the constructor blocks on the semaphore until
    // run() has published the port.
    FloodingHttpServer(bool chunked, qint64 total)
        : m_thread([this, chunked, total] { run(chunked, total); }) {
        // Without this, port() could return 0 before the server is listening.
        m_ready.acquire();
    }
    ~FloodingHttpServer() { finish(); }

    quint16 port() const { return m_port; }
    // Waits for the server's end; the body bytes the connection took.
    qint64 finish() {
        // Called both by tests and by the destructor; the joinable check makes the second call a
        // no-op that just returns the count.
        if (m_thread.joinable())
            m_thread.join();
        return m_sent;
    }

private:
    void run(bool chunked, qint64 total) {
        QTcpServer server;
        // Port 0 lets the OS choose a free port, which run() then reads back.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        // If no client connects within 10 s the thread ends and nothing is sent.
        if (!server.waitForNewConnection(10'000))
            return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray request;
        // Reads only up to the end of the headers; the request body is not used.
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10'000))
            request += socket->readAll();
        socket->write(
            QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n") +
            (chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n"));
        const QByteArray piece(1 << 20, 'x');
        // The chunk size line is hex: 1 << 20 is 1048576, written "100000".
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        // Stops when the total is out or the client has dropped the connection.
        while (m_sent < total && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(chunked ? chunk : piece);
            // Counts body bytes only, without the chunk framing, so finish() can be compared with
            // the client's bound.
            m_sent += piece.size();
            // Sends the next piece only once this one has fully left, so m_sent follows what the
            // connection has actually taken; a write that stalls for 10 s ends the thread.
            while (socket->bytesToWrite() > 0)
                if (!socket->waitForBytesWritten(10'000))
                    return;
        }
    }

    QSemaphore m_ready;
    std::atomic<quint16> m_port = 0;
    std::atomic<qint64> m_sent = 0;
    // Declared last, so the semaphore and the atomics are initialized before the thread that uses
    // them starts.
    std::thread m_thread;
};

} // namespace

// The bus lives for the whole test case, while every test function gets a fresh scripted server,
// token store and client from init().
class TestApiClient : public QObject {
    Q_OBJECT

private:
    // No Secret Service on the bus: the token store works from memory.
    std::unique_ptr<test::KeyringFixture> m_bus;
    std::unique_ptr<test::ScriptedHttpServer> m_server;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_client;
    // Counts how often the client's unauthorized handler ran in the current test.
    int m_unauthorized = 0;

    ApiClient& client() { return *m_client; }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    }

    void cleanupTestCase() { m_bus.reset(); }

    void init() {
        m_server = std::make_unique<test::ScriptedHttpServer>();
        QVERIFY(m_server->listen());
        AppConfig config;
        config.apiBaseUrl = m_server->baseUrl();
        config.applicationId = QStringLiteral("test.velmio.apiclient");
        m_tokens = std::make_unique<TokenStorage>(config);
        // The token is stored before the client exists, so the very first request already has one
        // to read.
        test::await(m_tokens->writeToken(QStringLiteral("secret-token")));
        m_unauthorized = 0;
        m_client = std::make_unique<ApiClient>(config, m_tokens.get());
        m_client->setUnauthorizedHandler([this] { ++m_unauthorized; });
    }

    void cleanup() {
        // The client goes before the token store it holds a pointer to.
        m_client.reset();
        m_tokens.reset();
        m_server.reset();
    }

    void sendsDefaultHeadersBearerAndQuery() {
        m_server->enqueue(test::ScriptedResponse::json({{QStringLiteral("id"), 7}}));
        QUrlQuery query;
        // Non-ASCII text and "&" check that the query is encoded and decoded without loss.
        query.addQueryItem(QStringLiteral("q"), QStringLiteral("日本 & co"));
        const ApiResponse response =
            test::await(client().get(QStringLiteral("/api/mobile/auth/me"), query));

        QCOMPARE(response.status, 200);
        QCOMPARE(response.object().value(QStringLiteral("id")).toInt(), 7);
        const auto request = m_server->last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/mobile/auth/me"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("日本 & co"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // The test expects "macos" as the platform header whatever system it runs on.
        QCOMPARE(request.header("X-Client-Platform"), QByteArray("macos"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer secret-token"));
    }

    void readsTheTokenAnewForEveryRequest_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
        QTest::newRow("other token")
            << std::optional<QString>(QStringLiteral("next")) << QByteArray("Bearer next");
        // An empty stored token is treated as no token: no Authorization header at all.
        QTest::newRow("empty token") << std::optional<QString>(QString()) << QByteArray();
        QTest::newRow("no token") << std::optional<QString>() << QByteArray();
    }

    void readsTheTokenAnewForEveryRequest() {
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, authorization);
        test::await(client().get(QStringLiteral("/api/mobile/x")));
        // The token is changed between two requests on the same client, so the second header
        // proves it is read again each time.
        if (token)
            test::await(m_tokens->writeToken(*token));
        else
            test::await(m_tokens->clear());
        test::await(client().get(QStringLiteral("/api/mobile/x")));

        QCOMPARE(m_server->requests().first().header("Authorization"),
                 QByteArray("Bearer secret-token"));
        QCOMPARE(m_server->last().hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(m_server->last().header("Authorization"), authorization);
    }

    void sendsEachBodyKindWithItsVerb_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<ApiRequestBody>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("post json")
            << QByteArray("POST") << ApiRequestBody(QJsonObject{{QStringLiteral("a"), 1}})
            << QByteArray("application/json") << QByteArray(R"({"a":1})");
        QTest::newRow("put json") << QByteArray("PUT")
                                  << ApiRequestBody(QJsonObject{{QStringLiteral("k"), true}})
                                  << QByteArray("application/json") << QByteArray(R"({"k":true})");
        QTest::newRow("patch json")
            << QByteArray("PATCH")
            << ApiRequestBody(QJsonObject{{QStringLiteral("s"), QStringLiteral("done")}})
            << QByteArray("application/json") << QByteArray(R"({"s":"done"})");
        QTest::newRow("delete with body")
            << QByteArray("DELETE") << ApiRequestBody(QJsonObject{{QStringLiteral("id"), 2}})
            << QByteArray("application/json") << QByteArray(R"({"id":2})");
        QTest::newRow("post form")
            << QByteArray("POST")
            << ApiRequestBody::form({{QStringLiteral("socket_id"), QStringLiteral("1.2")},
                                     {QStringLiteral("channel_name"), QStringLiteral("a+b c&d")}})
            << QByteArray("application/x-www-form-urlencoded")
            << QByteArray("socket_id=1.2&channel_name=a%2Bb%20c%26d");
        // Without a body, the client sends no Content-Type and an empty body.
        QTest::newRow("post nothing")
            << QByteArray("POST") << ApiRequestBody() << QByteArray() << QByteArray();
        QTest::newRow("delete nothing")
            << QByteArray("DELETE") << ApiRequestBody() << QByteArray() << QByteArray();
    }

    void sendsEachBodyKindWithItsVerb() {
        QFETCH(QByteArray, verb);
        QFETCH(ApiRequestBody, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, sent);
        test::await(client().send(verb, QStringLiteral("/api/mobile/t/things/1"), {}, body));
        const auto request = m_server->last();
        QCOMPARE(request.method, verb);
        QCOMPARE(request.path, QStringLiteral("/api/mobile/t/things/1"));
        QCOMPARE(request.header("Content-Type"), contentType);
        QCOMPARE(request.body, sent);
    }

    void keepsNonJsonAnswersAsText() {
        m_server->enqueue(test::ScriptedResponse::text("plain words", 200));
        const ApiResponse response = test::await(client().get(QStringLiteral("/api/mobile/x")));
        QCOMPARE(response.data.toString(), QStringLiteral("plain words"));
    }

    void logsOneLinePerFailureAndRaises_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<test::ScriptedResponse>("answer");
        QTest::addColumn<QString>("loggedBody");
        const QByteArray longText = QByteArray(1000, 'x');
        // A 1000-character body is cut to its first 300 characters in the log.
        QTest::newRow("500 long text")
            << 500 << test::ScriptedResponse::text(longText, 500) << QString(300, QLatin1Char('x'));
        QTest::newRow("404 json object")
            << 404
            << test::ScriptedResponse::json(
                   {{QStringLiteral("message"), QStringLiteral("Not found")}}, 404)
            << QStringLiteral(R"({"message":"Not found"})");
        QTest::newRow("422 short text")
            << 422 << test::ScriptedResponse::text("bad", 422) << QStringLiteral("bad");
        // JSON is cut as well: a server can send megabytes of it.
        const QJsonObject huge{{QStringLiteral("message"), QString(5'000'000, QLatin1Char('m'))}};
        // The cut is made on the serialized JSON: the 12-character prefix {"message":" leaves room
        // for 288 m's in 300.
        QTest::newRow("500 huge json")
            << 500 << test::ScriptedResponse::json(huge, 500)
            << (QStringLiteral("{\"message\":\"") + QString(300, QLatin1Char('m'))).left(300);
        // Nothing of the server's reaches the terminal raw: no escape sequences, no extra line.
        QTest::newRow("500 control characters")
            << 500
            << test::ScriptedResponse::text(
                   QByteArray("\x1b]0;forged title\x07\n[API] forged line") + '\0', 500)
            << QStringLiteral("\\x1b]0;forged title\\x07\\n[API] forged line\\x00");
    }

    void logsOneLinePerFailureAndRaises() {
        QFETCH(int, status);
        QFETCH(test::ScriptedResponse, answer);
        QFETCH(QString, loggedBody);
        m_server->enqueue(answer);
        test::LogCapture log;
        const ApiError error = failureOf(client().post(QStringLiteral("/api/mobile/t/rooms")));

        QCOMPARE(error.kind(), Kind::BadResponse);
        QCOMPARE(error.status(), std::optional<int>(status));
        QCOMPARE(error.text(), QStringLiteral("HTTP %1").arg(status));
        const QString url = m_server->baseUrl().toString() + QStringLiteral("/api/mobile/t/rooms");
        // Exactly one [API] line per failure, in the form "METHOD url → status body".
        QCOMPARE(log.linesStartingWith(QStringLiteral("[API]")),
                 QStringList{
                     QStringLiteral("[API] POST %1 → %2 %3").arg(url).arg(status).arg(loggedBody)});
        // Statuses other than 401 never call the unauthorized handler.
        QCOMPARE(m_unauthorized, 0);
    }

    void loggedUrlsCarryNoUserInfo() {
        AppConfig config;
        config.apiBaseUrl = m_server->baseUrl();
        // The credentials put in the base URL must not show up anywhere in the logged URL.
        config.apiBaseUrl.setUserInfo(QStringLiteral("user:hunter2"));
        config.applicationId = QStringLiteral("test.velmio.apiclient");
        ApiClient withUserInfo(config, m_tokens.get());
        m_server->enqueue(test::ScriptedResponse::text("no", 500));
        test::LogCapture log;
        failureOf(withUserInfo.get(QStringLiteral("/api/mobile/x")));
        const QStringList lines = log.linesStartingWith(QStringLiteral("[API]"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(!lines.first().contains(QStringLiteral("hunter2")) &&
                     !lines.first().contains(QStringLiteral("user")),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().contains(m_server->baseUrl().host()));
    }

    void unauthorizedCallsTheCallbackOnceAndStillFails() {
        m_server->enqueue(test::ScriptedResponse::json(
            {{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401));
        test::LogCapture log;
        const ApiError error = failureOf(client().get(QStringLiteral("/api/mobile/auth/me")));
        QCOMPARE(error.status(), std::optional<int>(401));
        QCOMPARE(error.message(), QStringLiteral("Unauthenticated."));
        QCOMPARE(m_unauthorized, 1);
        // A 401 is logged once like any other failure, besides calling the handler.
        QCOMPARE(log.count(QStringLiteral("[API] GET ")), 1);
        // The token stays where it was: only the session reacts.
        QCOMPARE(test::await(m_tokens->readToken()).value_or(QString()),
                 QStringLiteral("secret-token"));
    }

    // A report sent while signed out meets a 401 too; it must not sign out the session a
    // sign-in may have completed while it was on its way.
    void unauthorizedWithoutTokenLeavesTheSessionAlone() {
        // With no token stored, the client treats a 401 as not belonging to the current session.
        test::await(m_tokens->clear());
        m_server->enqueue(test::ScriptedResponse::json(
            {{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401));
        test::LogCapture log;
        const ApiError error =
            failureOf(client().post(QStringLiteral("/api/mobile/presence"), ApiRequestBody()));
        QCOMPARE(error.status(), std::optional<int>(401));
        QCOMPARE(m_unauthorized, 0);
        QCOMPARE(log.count(QStringLiteral("[API] POST ")), 1);
    }

    void refusedConnectionIsAConnectionErrorWithNullStatus() {
        const QUrl closed = m_server->baseUrl();
        // The port is taken from the server before it is destroyed, so the request goes to a port
        // nothing listens on.
        m_server.reset(); // nothing listens on that port any more
        test::LogCapture log;
        const ApiError error =
            failureOf(client().get(closed.toString() + QStringLiteral("/api/mobile/x")));
        QCOMPARE(error.kind(), Kind::ConnectionError);
        QCOMPARE(error.status(), std::nullopt);
        QVERIFY(error.text().startsWith(QStringLiteral("connection error")));
        // A connection failure gives two lines: the request with "null" as its status and an empty
        // body, then "server unreachable".
        QCOMPARE(
            log.linesStartingWith(QStringLiteral("[API]")),
            (QStringList{QStringLiteral("[API] GET %1/api/mobile/x → null ").arg(closed.toString()),
                         QStringLiteral("[API] server unreachable")}));
        QCOMPARE(m_unauthorized, 0);
    }

    void silentServerGivesReceiveTimeout() {
        // The first value bounds connecting and the second receiving, as this test and the next
        // one show by swapping them.
        m_client->setTimeouts({5s, 300ms});
        m_server->enqueue(test::ScriptedResponse::never());
        const ApiError error = failureOf(client().get(QStringLiteral("/api/mobile/x")));
        QCOMPARE(error.kind(), Kind::ReceiveTimeout);
        QCOMPARE(error.text(), QStringLiteral("receive timeout"));
        QCOMPARE(error.status(), std::nullopt);
    }

    void unreachableServerGivesConnectionTimeout() {
        test::ScriptedHttpServer stalled;
        QVERIFY(stalled.listen(0));
        // The stalled server never completes connections, so only the 300 ms connect limit can end
        // the request.
        QVERIFY(stalled.stallConnections());
        m_client->setTimeouts({300ms, 5s});
        const ApiError error =
            failureOf(client().get(stalled.baseUrl().toString() + QStringLiteral("/api/mobile/x")));
        QCOMPARE(error.kind(), Kind::ConnectionTimeout);
        QCOMPARE(error.text(), QStringLiteral("connection timeout"));
    }

    void slowAnswerWithinTheReceiveLimitArrives() {
        // Longer than the connect limit: that limit must end once the connection stands.
        m_client->setTimeouts({200ms, 5s});
        auto slow = test::ScriptedResponse::json({{QStringLiteral("ok"), true}});
        // 600 ms is longer than the 200 ms connect limit but well under the 5 s receive limit.
        slow.delay = 600ms;
        m_server->enqueue(slow);
        const ApiResponse response = test::await(client().get(QStringLiteral("/api/mobile/x")));
        QCOMPARE(response.object().value(QStringLiteral("ok")).toBool(), true);
    }

    // The receive limit bounds the whole answer: a server that sends a byte now and then
    // (each well within the limit) cannot keep the request open.
    void drippingAnswerGivesReceiveTimeout() {
        m_client->setTimeouts({5s, 400ms});
        auto drip = test::ScriptedResponse::text(QByteArray(200, 'd'), 200);
        // 200 bytes at 50 ms each would take 10 s, far past the 400 ms limit, even though no
        // single gap comes near it.
        drip.dripInterval = 50ms;
        m_server->enqueue(drip);
        const ApiError error = failureOf(client().get(QStringLiteral("/api/mobile/x")));
        QCOMPARE(error.kind(), Kind::ReceiveTimeout);
    }

    void oversizedAnswerFailsClearly_data() {
        QTest::addColumn<bool>("declaresLength");
        QTest::newRow("declared length") << true;
        QTest::newRow("until the connection closes") << false;
    }

    void oversizedAnswerFailsClearly() {
        QFETCH(bool, declaresLength);
        m_client->setMaxAnswerBytes(1 << 20);
        // 3 MiB against a 1 MiB bound, sent once with a declared length and once until the
        // connection closes.
        auto big = test::ScriptedResponse::text(QByteArray(3 << 20, 'b'), 200);
        big.declaresLength = declaresLength;
        m_server->enqueue(big);
        const ApiError error = failureOf(client().get(QStringLiteral("/api/mobile/x")));
        QCOMPARE(error.kind(), Kind::Other);
        QVERIFY2(error.text().contains(QStringLiteral("answer too large")),
                 qPrintable(error.text()));
        // Within the bound, answers of any form still arrive.
        m_server->enqueue(test::ScriptedResponse::text(QByteArray(1000, 'k'), 200));
        QCOMPARE(test::await(client().get(QStringLiteral("/api/mobile/x"))).data.toString().size(),
                 1000);
    }

    // A server that streams as fast as the connection goes (on its own thread, as a real one
    // would) is cut off near the bound: the client never takes in much more than the bound,
    // however the answer is framed.
    void fastStreamedAnswerIsCutNearTheBound_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("chunked") << true;
        QTest::newRow("until the connection closes") << false;
    }

    void fastStreamedAnswerIsCutNearTheBound() {
        QFETCH(bool, chunked);
        constexpr qint64 bound = 1 << 20;
        m_client->setMaxAnswerBytes(bound);
        // 512 MiB is offered; only the amount actually taken before the cut is checked.
        FloodingHttpServer flood(chunked, qint64(512) << 20);
        const ApiError error = failureOf(client().get(
            QStringLiteral("http://127.0.0.1:%1/api/mobile/auth/me").arg(flood.port())));
        QVERIFY2(error.text().contains(QStringLiteral("answer too large")),
                 qPrintable(error.text()));
        // What the loopback connection itself holds (socket buffers on both ends) comes on
        // top of the bound; an answer taken in whole would be hundreds of MiB.
        const qint64 sent = flood.finish();
        // The allowance is 24 MiB above the 1 MiB bound, so sent must stay under 25 MiB.
        QVERIFY2(sent < bound + (qint64(24) << 20), qPrintable(QString::number(sent)));
    }

    // Outside text in an error's text form (which the command-line tool prints) is one short
    // line without control characters.
    void errorTextIsOneShortLine() {
        // The text is escaped before it is cut: the five control-character escapes count towards
        // the 300 characters.
        const ApiError error(Kind::Other,
                             QStringLiteral("\x1b[2Jwiped\n") + QString(5000, QLatin1Char('e')));
        QCOMPARE(error.text(),
                 (QStringLiteral("\\x1b[2Jwiped\\n") + QString(5000, QLatin1Char('e'))).left(300));
        QCOMPARE(QString::fromUtf8(error.what()), error.text());
    }

    // Every component's line (a malformed realtime frame logged raw, for one) stays one line
    // without control characters, and outside text is cut where it is logged.
    void everyLogLineStaysOneLine() {
        test::LogCapture log;
        // A frame with a NUL, a newline and 10000 f's, as a malformed realtime frame could be.
        const QString frame = QStringLiteral("{\"event\":\"x") + QChar(0) + QLatin1Char('\n') +
                              QString(10'000, QLatin1Char('f'));
        logging::write(QStringLiteral("[Realtime] parse failed: raw=") + logtext::outside(frame));
        const QStringList lines = log.linesStartingWith(QStringLiteral("[Realtime]"));
        QCOMPARE(lines.size(), 1);
        // The escaped prefix {"event":"x\x00\n is 17 characters long, so 283 f's fill out the 300.
        QCOMPARE(lines.first(),
                 QStringLiteral("[Realtime] parse failed: raw=") +
                     (QStringLiteral("{\"event\":\"x\\x00\\n") + QString(300, QLatin1Char('f')))
                         .left(300));
        // logging::write escapes by itself even without outside(): the C1 control U+009B and the
        // carriage return appear as \x9b and \r.
        logging::write(QStringLiteral("[Realtime] a\u009b31mb\rc"));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[Realtime] a")),
                 QStringList{QStringLiteral("[Realtime] a\\x9b31mb\\rc")});
    }

    // Characters that drive a terminal or reorder a line are escaped in log lines (and, as
    // JSON escapes, in the command-line tool's output); Japanese and emoji stay as they are.
    void terminalControlsAreEscaped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("json");
        const auto row = [](const char* name, char16_t c, const char* logged, const char* json) {
            QTest::newRow(name) << (QStringLiteral("a") + QChar(c) + QStringLiteral("b"))
                                << QStringLiteral("a%1b").arg(QString::fromUtf8(logged))
                                << QStringLiteral("a%1b").arg(QString::fromUtf8(json));
        };
        // C0 stays in JSON: Qt's writer escapes it inside strings, outside it is the layout.
        row("ESC", 0x1b, "\\x1b", "\x1b");
        row("DEL", 0x7f, "\\x7f", "\\u007f");
        row("C1 NEL", 0x85, "\\x85", "\\u0085");
        row("C1 CSI", 0x9b, "\\x9b", "\\u009b");
        row("C1 APC", 0x9f, "\\x9f", "\\u009f");
        // The bidirectional embedding, override, isolate and mark characters, which can reorder
        // how a line is shown, are escaped the same way in both forms.
        row("LRE", 0x202a, "\\u202a", "\\u202a");
        row("RLE", 0x202b, "\\u202b", "\\u202b");
        row("PDF", 0x202c, "\\u202c", "\\u202c");
        row("LRO", 0x202d, "\\u202d", "\\u202d");
        row("RLO", 0x202e, "\\u202e", "\\u202e");
        row("LRI", 0x2066, "\\u2066", "\\u2066");
        row("RLI", 0x2067, "\\u2067", "\\u2067");
        row("FSI", 0x2068, "\\u2068", "\\u2068");
        row("PDI", 0x2069, "\\u2069", "\\u2069");
        row("RLM", 0x200f, "\\u200f", "\\u200f");
        row("ALM", 0x061c, "\\u061c", "\\u061c");
        // é is printable and passes unchanged in both forms.
        row("Latin-1 letter", 0xe9, "\u00e9", "\u00e9");
        // Zero-width joiners and the variation selector inside emoji sequences are kept, so those
        // emoji stay whole.
        const QString kept = QStringLiteral("日本語の 文章、👨\u200d👩\u200d👧 ❤\ufe0f 🇯🇵");
        QTest::newRow("Japanese and emoji") << kept << kept << kept;
    }

    void terminalControlsAreEscaped() {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QFETCH(QString, json);
        QCOMPARE(logtext::escapeControls(text), logged);
        QCOMPARE(logtext::escapeControls(text, logtext::Escapes::Json), json);
        test::LogCapture log;
        logging::write(QStringLiteral("[API] ") + text);
        // logging::write applies the same escaping and still gives exactly one line.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("[API] ") + logged});
    }

    void closingTheClientCancelsRequestsInFlight() {
        m_server->enqueue(test::ScriptedResponse::never());
        // The task is created but not awaited yet, so the request is left open.
        auto task = client().get(QStringLiteral("/api/mobile/x"));
        // Waiting until the server has the request makes sure the cancellation hits a request that
        // is already on the wire.
        QVERIFY(m_server->waitForRequests(1));
        // Destroying the client while the request is open must end its task with Cancelled rather
        // than leave it waiting forever.
        m_client.reset();
        const ApiError error = failureOf(std::move(task));
        QCOMPARE(error.kind(), Kind::Cancelled);
    }
};

// The test uses no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
