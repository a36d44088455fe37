// The local server's HTTP side under clients that send too much, too slowly or too often:
// bodies are refused by what they declare before they are read, ambiguous framing gets 400,
// idle and trickling connections are closed, connections are capped, and running out of
// file handles makes the server wait instead of spin.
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

std::unique_ptr<QTcpSocket> connectTo(const QUrl& base) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(base.host(), static_cast<quint16>(base.port()));
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

RawReply roundTrip(const QUrl& base, const QByteArray& request) {
    auto socket = connectTo(base);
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

private Q_SLOTS:
    void initTestCase() {
        DevServerFixture::Options options;
        options.seedDemo = false;
        options.extraArguments = {QStringLiteral("--idle-timeout-ms"),    QStringLiteral("400"),
                                  QStringLiteral("--request-timeout-ms"), QStringLiteral("800"),
                                  QStringLiteral("--max-connections"),    QStringLiteral("6")};
        QVERIFY2(server.start(options), qPrintable(server.errorText()));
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

    void connectionsOverTheCapAreTurnedAway() {
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 6; ++i) {
            held.push_back(connectTo(server.baseUrl()));
            QVERIFY(held.back());
            held.back()->write("GET /nowhere HTTP/1.1\r\n"); // a request under way
        }
        QCOMPARE(roundTrip(server.baseUrl(), "GET /nowhere HTTP/1.1\r\n\r\n").status, 503);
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
