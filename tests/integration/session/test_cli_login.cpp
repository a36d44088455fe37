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
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr const char* playBrowserFlag = "--play-browser";

// The browser: signs in on the login page (or follows the end-of-session page) and hands
// the redirect over, as `velmio URL` would.
int playBrowser(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    test::HeadlessSignIn browser(UrlHandoverServer::defaultName(AppConfig::fromBuild()),
                                 qEnvironmentVariable("VELMIO_TEST_EMAIL"));
    browser.open(QUrl(QString::fromLocal8Bit(argv[2])));
    if (!test::waitUntil([&] { return browser.delivered() > 0 || !browser.lastError().isEmpty(); },
                         20s))
        return 2;
    return browser.delivered() > 0 ? 0 : 1;
}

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

    Run cli(const QStringList& command) {
        auto environment = m_keyring.environment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("BROWSER"), QCoreApplication::applicationFilePath() +
                                                          QStringLiteral(" ") +
                                                          QLatin1String(playBrowserFlag));
        environment.insert(QStringLiteral("VELMIO_TEST_EMAIL"), QStringLiteral("bob@velmio.test"));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString base = m_server.baseUrl().toString();
        QStringList arguments{QStringLiteral("--api-base"), base};
        arguments += command;
        if (command.first() == QStringLiteral("login") ||
            command.first() == QStringLiteral("logout"))
            arguments += {QStringLiteral("--idp-base"), base};
        process.start(qEnvironmentVariable("VELMIO_CLI_BIN"), arguments);
        if (!process.waitForStarted(10'000))
            return {-1, {}, process.errorString().toUtf8()};
        if (!process.waitForFinished(60'000))
            process.kill();
        const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return {code, process.readAllStandardOutput(), process.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase() {
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    void loginStoresTheTokenAndLogoutForgetsIt() {
        const Run login = cli({QStringLiteral("login")});
        QVERIFY2(login.exitCode == 0, login.err.constData());
        const QJsonObject answer = QJsonDocument::fromJson(login.out).object();
        QCOMPARE(answer.value("user").toObject().value("email").toString(),
                 QStringLiteral("bob@velmio.test"));

        const Run me = cli({QStringLiteral("me")});
        QVERIFY2(me.exitCode == 0, me.err.constData());

        const Run logout = cli({QStringLiteral("logout")});
        QVERIFY2(logout.exitCode == 0, logout.err.constData());
        QVERIFY(!logout.err.contains("SSO logout cancelled/failed"));
        QVERIFY(cli({QStringLiteral("me")}).exitCode != 0);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], playBrowserFlag) == 0)
        return playBrowser(argc, argv);
    QCoreApplication application(argc, argv);
    TestCliLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cli_login.moc"
