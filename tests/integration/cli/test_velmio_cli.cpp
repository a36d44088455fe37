// velmio-cli as a process against a scripted server: what it sends, prints and exits with.
#include "scripted_http_server.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// exitCode stays at -1 when the process does not start or does not finish within 20 seconds. It is
// -2 after a crash, so both stay apart from real exit statuses.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestVelmioCli : public QObject {
    Q_OBJECT

private:
    test::ScriptedHttpServer m_server;

    // Runs the tool with the server's address (or `apiBase`), a token and a tenant, plus
    // `arguments`; the event loop keeps turning so the server can answer.
    Run cli(const QStringList& arguments, const QUrl& apiBase = {}) {
        QProcess process;
        // The binary is found through the VELMIO_BINARY_DIR environment variable. The global
        // options come before the command and its arguments.
        process.setProgram(qEnvironmentVariable("VELMIO_BINARY_DIR") +
                           QStringLiteral("/cli/velmio-cli"));
        const QUrl base = apiBase.isEmpty() ? m_server.baseUrl() : apiBase;
        process.setArguments(QStringList{QStringLiteral("--api-base"), base.toString(),
                                         QStringLiteral("--token"), QStringLiteral("cli-token"),
                                         QStringLiteral("--tenant"), QStringLiteral("acme")} +
                             arguments);
        process.start();
        Run run;
        // Polling with waitUntil keeps the event loop turning. The blocking waitForFinished would
        // stall the in-process server, so the tool would never get its reply.
        if (!process.waitForStarted(5000) ||
            !test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20s))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    // The second room is a direct room with no name, so its displayName comes from the partner's
    // name. The request must go to the tenant-scoped path with the token as a Bearer header.
    void listsRecordsAsJsonArray() {
        m_server.enqueue(test::ScriptedResponse::json(
            QJsonDocument::fromJson(
                R"({"rooms":[{"id":1,"name":"general"},{"id":2,"type":"direct","partner":{"id":3,"name":"Aki"}}]})")
                .object()));
        const Run run = cli({QStringLiteral("rooms")});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray rooms = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(rooms.size(), 2);
        QCOMPARE(rooms[1].toObject().value(QStringLiteral("displayName")).toString(),
                 QStringLiteral("Aki"));
        const auto request = m_server.last();
        QCOMPARE(request.path, QStringLiteral("/api/mobile/acme/rooms"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer cli-token"));
    }

    void sendsTextQuoteAndFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("memo.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("memo");
        file.close();
        m_server.enqueue(test::ScriptedResponse::json(
            QJsonDocument::fromJson(
                R"({"message":{"id":40,"chat_room_id":5,"body":"hello world"}})")
                .object()));
        // The trailing words "hello" and "world" are joined into one body. The form parts follow
        // in order: the text, then the quoted message id, then the file under its own base name.
        const Run run = cli({QStringLiteral("send"), QStringLiteral("5"), QStringLiteral("--quote"),
                             QStringLiteral("3"), QStringLiteral("--file"), path,
                             QStringLiteral("hello"), QStringLiteral("world")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out).object().value(QStringLiteral("id")).toInt(), 40);
        const auto parts = m_server.last().formParts();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].body, QByteArray("hello world"));
        QCOMPARE(parts[1].body, QByteArray("3"));
        QCOMPARE(parts[2].fileName, QByteArray("memo.txt"));
        QCOMPARE(parts[2].body, QByteArray("memo"));
    }

    // The options become API query parameters in order. The id goes under exclude_room_id, and the
    // bare --include-self flag becomes include_self=1.
    void passesCommandOptionsAsQuery() {
        const Run run =
            cli({QStringLiteral("users"), QStringLiteral("al"), QStringLiteral("--exclude-room"),
                 QStringLiteral("5"), QStringLiteral("--include-self")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out).array().size(), 0);
        QCOMPARE(m_server.last().path, QStringLiteral("/api/mobile/acme/tenant-users/search"));
        QCOMPARE(m_server.last().query.toString(),
                 QStringLiteral("q=al&exclude_room_id=5&include_self=1"));
    }

    // A command whose reply carries no result must print nothing at all, not even an empty JSON
    // value.
    void commandWithoutResultPrintsNothing() {
        const Run run = cli({QStringLiteral("delete"), QStringLiteral("9")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(m_server.last().method, QByteArray("DELETE"));
    }

    // The base URL given to the tool carries a user name and password. The printed URL must match
    // the server's plain address plus the attachment path, with neither part of the user info.
    void attachmentUrlLeavesOutUserInfo() {
        QUrl base = m_server.baseUrl();
        base.setUserInfo(QStringLiteral("ops:s3cret"));
        const Run run = cli({QStringLiteral("attachment-url"), QStringLiteral("12")}, base);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.out.contains("s3cret") && !run.out.contains("ops@"), run.out.constData());
        const QString printed =
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("url")).toString();
        QCOMPARE(printed,
                 m_server.baseUrl().toString() + QStringLiteral("/api/mobile/acme/attachments/12"));
    }

    // An HTTP 404 reply ends in exit status 1, with nothing on stdout. stderr carries the method
    // and the HTTP status.
    void failureGoesToStderrWithNonZeroStatus() {
        m_server.enqueue(test::ScriptedResponse::json(
            QJsonDocument::fromJson(R"({"message":"No such room"})").object(), 404));
        const Run run = cli({QStringLiteral("room"), QStringLiteral("77")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("[API] GET "), run.err.constData());
        QVERIFY2(run.err.contains("HTTP 404"), run.err.constData());
    }

    // A name from the server reaches the terminal with no character that drives it or
    // reorders the line; a program parsing the JSON still reads the name as it was.
    void outsideTextReachesTheTerminalEscaped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("escape"); // what stdout shows instead; empty: kept raw
        const auto row = [](const char* label, char16_t c, const char* escape) {
            QTest::newRow(label) << (QStringLiteral("請求書") + QChar(c) +
                                     QStringLiteral("txt.exe"))
                                 << QByteArray(escape);
        };
        row("ESC", 0x1b, "\\u001b");
        row("DEL", 0x7f, "\\u007f");
        row("C1 CSI", 0x9b, "\\u009b");
        row("C1 NEL", 0x85, "\\u0085");
        row("RLO", 0x202e, "\\u202e");
        row("LRE", 0x202a, "\\u202a");
        row("RLI", 0x2067, "\\u2067");
        row("PDI", 0x2069, "\\u2069");
        QTest::newRow("emoji") << QStringLiteral("👨\u200d👩\u200d👧 ❤\ufe0f") << QByteArray();
    }

    void outsideTextReachesTheTerminalEscaped() {
        QFETCH(QString, name);
        QFETCH(QByteArray, escape);
        m_server.enqueue(test::ScriptedResponse::json(
            {{QStringLiteral("rooms"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                              {QStringLiteral("name"), name}}}}}));
        const Run out = cli({QStringLiteral("rooms")});
        QCOMPARE(out.exitCode, 0);
        // Escaping happens only in the JSON encoding, so a parser still reads back the exact name.
        QCOMPARE(QJsonDocument::fromJson(out.out).array().at(0)[QStringLiteral("name")].toString(),
                 name);
        // The raw UTF-8 of the name appears on stdout exactly when the row expects no escape.
        QCOMPARE(out.out.contains(name.toUtf8()), escape.isEmpty());
        QVERIFY2(escape.isEmpty() || out.out.contains(escape), out.out.constData());

        // The same name in a server's error reaches stderr escaped too (in the log line's
        // own form).
        m_server.enqueue(test::ScriptedResponse::json({{QStringLiteral("message"), name}}, 422));
        const Run err = cli({QStringLiteral("room"), QStringLiteral("1")});
        QCOMPARE(err.exitCode, 1);
        // On the error path, only the absence of the raw name is checked, because the log line
        // escapes in its own format.
        QCOMPARE(err.err.contains(name.toUtf8()), escape.isEmpty());
    }

    // Each row is wrong in just one way: an unknown command, a non-numeric id, a missing argument,
    // no text or file to send, and a setting value that is not a switch.
    void wrongCommandLinesExitWithUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("fly")};
        QTest::newRow("id not a number")
            << QStringList{QStringLiteral("room"), QStringLiteral("abc")};
        QTest::newRow("missing argument")
            << QStringList{QStringLiteral("vote"), QStringLiteral("4")};
        QTest::newRow("nothing to send")
            << QStringList{QStringLiteral("send"), QStringLiteral("5")};
        QTest::newRow("setting not a switch")
            << QStringList{QStringLiteral("settings"), QStringLiteral("set"),
                           QStringLiteral("sound"), QStringLiteral("1")};
    }

    void wrongCommandLinesExitWithUsage() {
        QFETCH(QStringList, arguments);
        // Counting the recorded requests before and after shows the tool rejects a bad command
        // line before any network call.
        const int before = static_cast<int>(m_server.requests().size());
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(static_cast<int>(m_server.requests().size()), before);
    }
};

QTEST_GUILESS_MAIN(TestVelmioCli)
#include "test_velmio_cli.moc"
