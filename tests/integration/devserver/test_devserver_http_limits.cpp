// The local server's HTTP side under clients that send too much, too slowly or too often:
// bodies are refused by what they declare, by a head that fails the route's checks and by
// the memory left for bodies before they are read, ambiguous framing gets 400, idle and
// trickling connections are closed, connections are capped in all and per address, and
// running out of file handles makes the server wait instead of spin.
#include "devserver_fixture.h"
#include "wait.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

using velmio::test::DevServerFixture;
using velmio::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QByteArray exchangePath = "/api/mobile/auth/exchange"; // a 1 MiB route

struct RawReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Reads one answer (head and Content-Length body) within a bound.
RawReply readReply(QTcpSocket& socket, QByteArray& buffer, std::chrono::milliseconds bound = 5s) {
    RawReply reply;
    const auto complete = [&] {
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = buffer.left(end);
        qint64 length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return false;
        reply.head = head;
        reply.status = head.mid(9, 3).toInt();
        reply.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        return true;
    };
    waitUntil(complete, bound);
    return reply;
}

// A connection from `from`, another loopback address than 127.0.0.1 where given.
std::unique_ptr<QTcpSocket> connectTo(const QUrl& base, const QString& from = {}) {
    auto socket = std::make_unique<QTcpSocket>();
    if (!from.isEmpty() && !socket->bind(QHostAddress(from)))
        return nullptr;
    socket->connectToHost(base.host(), static_cast<quint16>(base.port()));
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

RawReply roundTrip(const QUrl& base, const QByteArray& request, const QString& from = {}) {
    auto socket = connectTo(base, from);
    if (!socket)
        return {};
    socket->write(request);
    QByteArray buffer;
    return readReply(*socket, buffer);
}

QByteArray post(const QByteArray& path, const QByteArray& framing, const QByteArray& body = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + framing +
           "\r\n" + body;
}

// CPU time the process has used, in clock ticks.
qint64 cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime + stime
}

qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class TestDevServerHttpLimits : public QObject {
    Q_OBJECT

    DevServerFixture server;
    QString bob;   // in tenant "velmio" and its room 2, not in "hoshizora"
    QString frank; // in tenant "hoshizora" only

private Q_SLOTS:
    void initTestCase() {
        DevServerFixture::Options options;
        options.extraArguments = {QStringLiteral("--idle-timeout-ms"),
                                  QStringLiteral("400"),
                                  QStringLiteral("--request-timeout-ms"),
                                  QStringLiteral("800"),
                                  QStringLiteral("--max-connections"),
                                  QStringLiteral("6"),
                                  QStringLiteral("--max-connections-per-address"),
                                  QStringLiteral("4"),
                                  QStringLiteral("--max-body-memory"),
                                  QStringLiteral("1")};
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
        bob = server.signIn(QStringLiteral("bob@velmio.test"));
        frank = server.signIn(QStringLiteral("frank@velmio.test"));
        QVERIFY2(!bob.isEmpty() && !frank.isEmpty(), qPrintable(server.errorText()));
    }

    // A head that fails the route's checks is answered before its body is read: nobody has
    // to send 25 MiB to learn that the token is wrong.
    void aFailingHeadIsAnsweredBeforeTheBody_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        const QByteArray messages = "/api/mobile/velmio/rooms/2/messages"; // a 25 MiB route
        QTest::newRow("no token") << QString() << messages << 401;
        QTest::newRow("unknown token") << QStringLiteral("made-up") << messages << 401;
        QTest::newRow("unknown tenant")
            << QStringLiteral("bob") << QByteArray("/api/mobile/nowhere/rooms/2/messages") << 404;
        QTest::newRow("another's tenant") << QStringLiteral("frank") << messages << 403;
        QTest::newRow("a room of another tenant")
            << QStringLiteral("bob") << QByteArray("/api/mobile/velmio/rooms/999/messages") << 404;
        QTest::newRow("a room one is not in")
            << QStringLiteral("bob") << QByteArray("/api/mobile/velmio/rooms/3/messages") << 403;
        QTest::newRow("unknown webhook")
            << QString() << QByteArray("/api/webhooks/no-such-secret") << 404;
    }
    void aFailingHeadIsAnsweredBeforeTheBody() {
        QFETCH(QString, token);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        // Within every route's limit (64 KiB for webhooks), so only the head can refuse it.
        const QByteArray length = path.startsWith("/api/webhooks/") ? "60000" : "20000000";
        const QString bearer = token == QLatin1String("bob")     ? bob
                               : token == QLatin1String("frank") ? frank
                                                                 : token;
        const QByteArray authorization =
            bearer.isEmpty() ? QByteArray() : "Authorization: Bearer " + bearer.toLatin1() + "\r\n";
        // Declared, none of it sent.
        const RawReply reply = roundTrip(
            server.baseUrl(), post(path, authorization + "Content-Length: " + length + "\r\n"));
        QCOMPARE(reply.status, status);
    }

    // All bodies being read share one bound (1 MiB here): a body that does not fit is
    // refused before it is read, and gets in once the memory is free again.
    void bodiesInFlightShareOneMemoryBound() {
        const QByteArray body = "{\"code\": \"" + QByteArray(700 * 1024, 'x') + "\"}";
        const QByteArray head =
            post(exchangePath, "Content-Length: " + QByteArray::number(body.size()) + "\r\n");
        // The first asks to go on before sending: once told to, its length is reserved.
        auto first = connectTo(server.baseUrl());
        QVERIFY(first);
        first->write(post(exchangePath, "Content-Length: " + QByteArray::number(body.size()) +
                                            "\r\nExpect: 100-continue\r\n"));
        QByteArray buffer;
        QVERIFY(waitUntil([&] {
            buffer += first->readAll();
            return buffer.contains("100 Continue\r\n\r\n");
        }));
        buffer.remove(0, buffer.indexOf("\r\n\r\n") + 4);

        const RawReply second = roundTrip(server.baseUrl(), head);
        QCOMPARE(second.status, 503);
        QVERIFY(second.head.contains("Retry-After"));

        first->write(body);
        QCOMPARE(readReply(*first, buffer).status, 422); // reached the route
        QCOMPARE(roundTrip(server.baseUrl(), head + body).status, 422);
    }

    void framingAndSizeAreCheckedBeforeTheBody_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("negative length") << post(exchangePath, "Content-Length: -1\r\n") << 400;
        QTest::newRow("absurd length")
            << post(exchangePath, "Content-Length: 99999999999999999999999\r\n") << 400;
        QTest::newRow("length not a number")
            << post(exchangePath, "Content-Length: 1e3\r\n") << 400;
        QTest::newRow("two different lengths")
            << post(exchangePath, "Content-Length: 2\r\nContent-Length: 3\r\n", "{}") << 400;
        QTest::newRow("length and chunked")
            << post(exchangePath, "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n",
                    "0\r\n\r\n")
            << 400;
        QTest::newRow("unknown transfer coding")
            << post(exchangePath, "Transfer-Encoding: gzip\r\n") << 501;
        // Declared 50 MB, nothing of it sent: refused at once.
        QTest::newRow("declared over the route's limit")
            << post(exchangePath, "Content-Length: 52428800\r\n") << 413;
        QTest::newRow("chunked over the route's limit")
            << post(exchangePath, "Transfer-Encoding: chunked\r\n", "200000\r\n") << 413;
        QTest::newRow("head too large")
            << QByteArray("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n")
            << 431;
        QTest::newRow("malformed request line") << QByteArray("GET\r\n\r\n") << 400;
        // Well-framed requests still reach the route (which refuses the empty exchange).
        QTest::newRow("chunked within the limit")
            << post(exchangePath, "Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n") << 422;
        QTest::newRow("length within the limit")
            << post(exchangePath, "Content-Length: 2\r\n", "{}") << 422;
    }

    void framingAndSizeAreCheckedBeforeTheBody() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QCOMPARE(roundTrip(server.baseUrl(), request).status, status);
    }

    void aStreamedBodyIsCutOffWithoutFillingMemory() {
        const qint64 pid = server.process().processId();
        const qint64 before = residentKiB(pid);
        auto socket = connectTo(server.baseUrl());
        QVERIFY(socket);
        socket->write(post(exchangePath, "Transfer-Encoding: chunked\r\n"));
        const QByteArray chunk = "100000\r\n" + QByteArray(0x100000, 'x') + "\r\n";
        QByteArray buffer;
        RawReply reply;
        for (int sent = 0; sent < 50 && reply.status == 0; ++sent) {
            socket->write(chunk);
            socket->waitForBytesWritten(2000);
            reply = readReply(*socket, buffer, 50ms);
        }
        if (reply.status == 0)
            reply = readReply(*socket, buffer);
        QCOMPARE(reply.status, 413);
        QVERIFY2(residentKiB(pid) - before < 16 * 1024,
                 qPrintable(QStringLiteral("grew by %1 KiB").arg(residentKiB(pid) - before)));
    }

    void keepAliveAndPipelinedRequestsAreAnsweredInOrder() {
        auto socket = connectTo(server.baseUrl());
        QVERIFY(socket);
        socket->write("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n" +
                      post(exchangePath, "Content-Length: 2\r\n", "{}"));
        QByteArray buffer;
        QCOMPARE(readReply(*socket, buffer).status, 404);
        QCOMPARE(readReply(*socket, buffer).status, 422);
        QVERIFY(socket->state() == QAbstractSocket::ConnectedState);
    }

    void idleConnectionsAreClosed() {
        auto socket = connectTo(server.baseUrl());
        QVERIFY(socket);
        QVERIFY(
            waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 3s));
    }

    void aRequestThatTricklesInGetsTimedOut_data() {
        QTest::addColumn<bool>("keepsDripping");
        QTest::newRow("half-sent and silent") << false;
        QTest::newRow("one byte at a time") << true;
    }

    void aRequestThatTricklesInGetsTimedOut() {
        QFETCH(bool, keepsDripping);
        auto socket = connectTo(server.baseUrl());
        QVERIFY(socket);
        socket->write("GET /api/mobile/auth/me HTTP/1.1\r\n");
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, socket.get(),
                         [&] { socket->write("X-Slow: 1\r\n"); });
        if (keepsDripping)
            drip.start(100);
        QByteArray buffer;
        QCOMPARE(readReply(*socket, buffer, 3s).status, 408);
        QVERIFY(
            waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 3s));
    }

    // 6 connections in all, 4 from one address: one client address cannot hold them all.
    void connectionsOverTheCapsAreTurnedAway_data() {
        QTest::addColumn<QStringList>("holders"); // the addresses of the held connections
        QTest::addColumn<QString>("newcomer");
        QTest::addColumn<int>("status");
        const QString one = QStringLiteral("127.0.0.1");
        const QString two = QStringLiteral("127.0.0.2");
        const QString three = QStringLiteral("127.0.0.3");
        QTest::newRow("the cap in all")
            << QStringList{one, one, one, two, two, two} << three << 503;
        QTest::newRow("the cap of one address") << QStringList{one, one, one, one} << one << 503;
        QTest::newRow("another address still gets in")
            << QStringList{one, one, one, one} << two << 404;
    }
    void connectionsOverTheCapsAreTurnedAway() {
        QFETCH(QStringList, holders);
        QFETCH(QString, newcomer);
        QFETCH(int, status);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (const QString& address : holders) {
            held.push_back(connectTo(server.baseUrl(), address));
            QVERIFY(held.back());
            held.back()->write("GET /nowhere HTTP/1.1\r\n"); // a request under way
        }
        QCOMPARE(roundTrip(server.baseUrl(), "GET /nowhere HTTP/1.1\r\n\r\n", newcomer).status,
                 status);
        held.clear();
        QVERIFY(waitUntil(
            [&] {
                return roundTrip(server.baseUrl(), "GET /nowhere HTTP/1.1\r\n\r\n").status == 404;
            },
            3s));
    }

    // With few file handles, pending connections cannot be accepted; the server must wait
    // for handles instead of spinning, and serve again once they are free.
    void runningOutOfFileHandlesDoesNotSpin() {
        QTemporaryDir data;
        QProcess process;
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({QStringLiteral("-c"),
                              QStringLiteral("ulimit -n 40 && exec \"$0\" --port 0 --data \"$1\" "
                                             "--db :memory:"),
                              DevServerFixture::binaryPath(), data.path()});
        process.start();
        QVERIFY(process.waitForStarted(5000));
        QVERIFY(waitUntil([&] { return process.canReadLine(); }, 10s));
        const QUrl base(QString::fromUtf8(process.readLine()).trimmed());
        QVERIFY(base.isValid());

        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 45; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(base.host(), static_cast<quint16>(base.port()));
            flood.push_back(std::move(socket));
        }
        QVERIFY(waitUntil([&] {
            return std::all_of(flood.begin(), flood.end(), [](const auto& s) {
                return s->state() == QAbstractSocket::ConnectedState;
            });
        }));
        // CPU spent while the backlog cannot be accepted: a spinning server uses all of it.
        const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
        const qint64 start = cpuTicks(process.processId());
        QTest::qWait(1000); // a window to measure over; there is no event to wait for
        const qint64 used = cpuTicks(process.processId()) - start;
        QVERIFY2(used < ticksPerSecond / 2, qPrintable(QStringLiteral("%1 ticks").arg(used)));

        flood.clear();
        QVERIFY(waitUntil(
            [&] { return roundTrip(base, "GET /nowhere HTTP/1.1\r\n\r\n").status == 404; }, 10s));
        process.terminate();
        process.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestDevServerHttpLimits)
#include "test_devserver_http_limits.moc"
