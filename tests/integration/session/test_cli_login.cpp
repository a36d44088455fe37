// `velmio-cli login` and `logout` as a user runs them: xdg-open starts the browser named in
// $BROWSER (this test program, playing the browser), whose redirect reaches the waiting
// tool through the URL hand-over.
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "services/auth/url_handover_server.h"
#include "wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Marks a run of this binary as the browser: cli() appends it to $BROWSER, so xdg-open starts this
// program with the flag as argv[1] and the URL to open as argv[2], and main checks for exactly
// that shape.
constexpr const char* playBrowserFlag = "--play-browser";

// The browser: signs in on the login page (or follows the end-of-session page) and hands
// the redirect over, as `velmio URL` would.
int playBrowser(int argc, char** argv) {
    // This runs in a separate process started by xdg-open, not inside the test runner, so it
    // builds its own application object before the sign-in and the waiting below.
    QCoreApplication application(argc, argv);
    // It hands over to the endpoint named for the build's own configuration, where the waiting CLI
    // listens, and signs in as the user cli() put into VELMIO_TEST_EMAIL.
    test::HeadlessSignIn browser(UrlHandoverServer::defaultName(AppConfig::fromBuild()),
                                 qEnvironmentVariable("VELMIO_TEST_EMAIL"));
    // argv[2] is the URL xdg-open added after the flag; main only calls this function when argc is
    // 3.
    browser.open(QUrl(QString::fromLocal8Bit(argv[2])));
    // It stops at the first delivered hand-over or the first error; if neither comes within 20 s,
    // exit code 2 tells a timeout apart from a failed sign-in.
    if (!test::waitUntil([&] { return browser.delivered() > 0 || !browser.lastError().isEmpty(); },
                         20s))
        return 2;
    // 0 when the redirect reached the tool, 1 when sign-in ended with an error and nothing was
    // delivered.
    return browser.delivered() > 0 ? 0 : 1;
}

// The outcome of one CLI run; exitCode stays -1 when the process did not start or did not exit
// normally.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestCliLogin : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    QTemporaryDir m_runtime;

    // Runs the CLI named in VELMIO_CLI_BIN against the local server; email chooses whom the
    // playing browser signs in as, and busAddress, when given, replaces the keyring's session bus.
    Run cli(const QStringList& command, const QString& email = QStringLiteral("bob@velmio.test"),
            std::optional<QString> busAddress = std::nullopt) {
        auto environment = m_keyring.environment();
        // Every run gets the same runtime directory, the one initTestCase makes owner-only.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // When the CLI opens a page, xdg-open runs this very test binary with the flag, so
        // playBrowser completes the sign-in in that child process.
        environment.insert(QStringLiteral("BROWSER"), QCoreApplication::applicationFilePath() +
                                                          QStringLiteral(" ") +
                                                          QLatin1String(playBrowserFlag));
        environment.insert(QStringLiteral("VELMIO_TEST_EMAIL"), email);
        // withoutKeyringOneClearLine points this at a socket file that is never created, so no
        // keyring can be reached.
        if (busAddress)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *busAddress);
        // With no display and no desktop name, xdg-open has no desktop to hand the URL to and
        // falls back to $BROWSER.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString base = m_server.baseUrl().toString();
        QStringList arguments{QStringLiteral("--api-base"), base};
        arguments += command;
        // Only login and logout talk to the identity side, and it runs on the same local server as
        // the API.
        if (command.first() == QStringLiteral("login") ||
            command.first() == QStringLiteral("logout"))
            arguments += {QStringLiteral("--idp-base"), base};
        process.start(qEnvironmentVariable("VELMIO_CLI_BIN"), arguments);
        // A missing binary fails here, and the start error takes the place of stderr, so the
        // failing check shows it.
        if (!process.waitForStarted(10'000))
            return {-1, {}, process.errorString().toUtf8()};
        // After the 60 s bound the process is killed; its exit status is then not normal, so the
        // code below becomes -1.
        if (!process.waitForFinished(60'000))
            process.kill();
        // exitCode() means nothing after a crash or a kill, hence -1 in those cases.
        const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return {code, process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Output that is empty or not JSON gives an empty object, so the value checks fail instead of
    // throwing.
    static QJsonObject json(const Run& run) { return QJsonDocument::fromJson(run.out).object(); }

private Q_SLOTS:
    void initTestCase() {
        // The runtime directory is restricted to its owner before any run uses it.
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    // bob has one tenant: login stores it, so tenant commands need no --tenant.
    void loginStoresTheTokenAndTheOnlyTenantAndLogoutForgetsThem() {
        // A full round trip: the CLI opens the login page, the playing browser signs bob in, and
        // the JSON on stdout names the user and the tenant it stored.
        const Run login = cli({QStringLiteral("login")});
        QVERIFY2(login.exitCode == 0, login.err.constData());
        QCOMPARE(json(login).value("user").toObject().value("email").toString(),
                 QStringLiteral("bob@velmio.test"));
        QCOMPARE(json(login).value("tenant").toString(), QStringLiteral("velmio"));

        // Both commands work only with the stored token, and rooms also needs the tenant that
        // login stored.
        const Run me = cli({QStringLiteral("me")});
        QVERIFY2(me.exitCode == 0, me.err.constData());
        QVERIFY(json(me).contains(QStringLiteral("appVersions")));
        QCOMPARE(json(me).value("tenants").toArray().size(), 1);
        const Run rooms = cli({QStringLiteral("rooms")});
        QVERIFY2(rooms.exitCode == 0, rooms.err.constData());

        const Run logout = cli({QStringLiteral("logout")});
        QVERIFY2(logout.exitCode == 0, logout.err.constData());
        // A zero exit alone would not show that the end-of-session step in the browser succeeded;
        // this stderr line would mean it did not.
        QVERIFY(!logout.err.contains("SSO logout cancelled/failed"));

        // Logout removed the token, so me now fails with exit code 1 and exactly this one line.
        const Run after = cli({QStringLiteral("me")});
        QCOMPARE(after.exitCode, 1);
        QCOMPARE(after.err.trimmed(), QByteArray("not signed in: run `velmio-cli login` first"));
    }

    // alice has two: login leaves the choice to `tenant CODE`, which accepts only hers.
    void severalTenantsAreChosenWithTheTenantCommand() {
        // With two tenants, login stores none: stdout has a null tenant, stderr points to the
        // tenant command, and rooms refuses for lack of a tenant.
        const QString alice = QStringLiteral("alice@velmio.test");
        const Run login = cli({QStringLiteral("login")}, alice);
        QVERIFY2(login.exitCode == 0, login.err.constData());
        QVERIFY(json(login).value("tenant").isNull());
        QVERIFY2(login.err.contains("velmio-cli tenant CODE"), login.err.constData());
        QVERIFY(cli({QStringLiteral("rooms")}, alice).err.contains("no tenant"));

        // A code that is not hers exits with 1, and the message lists her tenants, hoshizora among
        // them.
        const Run foreign = cli({QStringLiteral("tenant"), QStringLiteral("nowhere")}, alice);
        QCOMPARE(foreign.exitCode, 1);
        QVERIFY2(foreign.err.contains("hoshizora"), foreign.err.constData());

        // Once a tenant is stored, rooms runs without --tenant.
        const Run chosen = cli({QStringLiteral("tenant"), QStringLiteral("hoshizora")}, alice);
        QVERIFY2(chosen.exitCode == 0, chosen.err.constData());
        QVERIFY(cli({QStringLiteral("rooms")}, alice).exitCode == 0);

        // A new login keeps a choice that still belongs to the account; --tenant overrides.
        const Run again = cli({QStringLiteral("login")}, alice);
        // The stored hoshizora is still one of her tenants, so the new login keeps it.
        QCOMPARE(json(again).value("tenant").toString(), QStringLiteral("hoshizora"));
        const Run asked = cli(
            {QStringLiteral("login"), QStringLiteral("--tenant"), QStringLiteral("velmio")}, alice);
        QCOMPARE(json(asked).value("tenant").toString(), QStringLiteral("velmio"));
        // Every test function shares the keyring, so the session is removed before the next one
        // runs.
        QVERIFY(cli({QStringLiteral("logout")}, alice).exitCode == 0);
    }

    // Without a keyring there is no session to keep: one clear line, no stack frames,
    // and no browser opened for a login that could not be kept.
    void withoutKeyringOneClearLine_data() {
        // Both a command that only reads the session and login itself must fail the same way.
        QTest::addColumn<QString>("command");
        QTest::newRow("me") << "me";
        QTest::newRow("login") << "login";
    }

    void withoutKeyringOneClearLine() {
        QFETCH(QString, command);
        // The bus address names a file in the runtime directory that never exists, so the keyring
        // cannot be reached.
        const Run run = cli({command}, QStringLiteral("bob@velmio.test"),
                            QStringLiteral("unix:path=") + m_runtime.filePath("no-bus"));
        QCOMPARE(run.exitCode, 1);
        // Exactly one line on stderr, starting with the fixed prefix, and nothing on stdout.
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("no keyring: "), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
};

// When started as the browser, with the flag and a URL, the test runner is skipped entirely.
int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], playBrowserFlag) == 0)
        return playBrowser(argc, argv);
    // The tests themselves need only a core application for QProcess and the fixtures.
    QCoreApplication application(argc, argv);
    TestCliLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cli_login.moc"
