// The whole self-update with the real program: a copy installed in a temporary folder signs in
// (its token in a real keyring), opens the version page, presses "今すぐアップデート"; the
// local server serves a newer archive signed with the test key; the copy is replaced, no backup
// is left, and the relauncher starts the program again from the installed folder.
#include "config/app_config.h"
#include "devserver_fixture.h"
#include "keyring_fixture.h"
#include "services/auth/token_storage.h"
#include "update_bundle.h"
#include "wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <optional>

using namespace velmio;
using namespace velmio::test;

namespace {

// The relauncher's log, wherever the program's cache folder is below `root`.
QString relauncherLog(const QString& root) {
    QDirIterator it(root, {QStringLiteral("velmio-relaunch.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? UpdateBundle::readText(it.next()) : QString();
}

} // namespace

class TestUpdateE2e : public QObject {
    Q_OBJECT

    KeyringFixture keyring{KeyringFixture::Mode::SecretService};
    UpdateBundle bundle;
    DevServerFixture server;
    std::optional<qint64> relaunched;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(keyring.start(), qPrintable(keyring.error()));
        QVERIFY2(bundle.prepare(), qPrintable(bundle.error()));
        // The program talks to the address its build names: the local server's fixed port.
        const AppConfig config = AppConfig::fromBuild();
        QStringList arguments = {QStringLiteral("--port"),
                                 QString::number(config.apiBaseUrl.port())};
        arguments += UpdateBundle::announcing(bundle.newerArchive(), UpdateBundle::testKey());
        QVERIFY2(server.start({.extraArguments = arguments}),
                 qPrintable(QStringLiteral("the local server did not start on the build's port "
                                           "(is scripts/demo running?): ") +
                            server.errorText()));

        // Signed in as the program would be after a sign-in: token and tenant in the keyring.
        const QString token = server.signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY2(!token.isEmpty(), qPrintable(server.errorText()));
        TokenStorage storage(config);
        await(storage.writeToken(token), 30s);
        await(storage.writeTenant(QStringLiteral("velmio")), 30s);
    }

    void cleanupTestCase() {
        if (relaunched)
            QVERIFY(UpdateBundle::stop(*relaunched));
    }

    void updatesTheInstalledCopyAndStartsItAgain() {
        QProcessEnvironment environment = keyring.environment();
        // The keyring's environment keeps its helpers off the display; the program needs it.
        environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        const QString home = bundle.path(QStringLiteral("home"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(bundle.path(QString()));
        // A restored session opens on the tenant choice: the user picks the tenant, the
        // program opens the version page, and the user presses the update button.
        program.start(bundle.program(), {QStringLiteral("--open=/version"),
                                         QStringLiteral("--bench-click=tenantTile-velmio"),
                                         QStringLiteral("--bench-click=updateNowButton")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        const bool ended = program.waitForFinished(180000);
        const QString output = QString::fromUtf8(program.readAll());
        if (!ended)
            program.kill();
        QVERIFY2(ended, qPrintable(QStringLiteral("the program did not end:\n") + output));
        QVERIFY2(output.contains(QLatin1String("[AutoUpdater] relauncher spawned")),
                 qPrintable(output));
        QCOMPARE(program.exitCode(), 0);

        QCOMPARE(bundle.installedVersion(), UpdateBundle::newerVersion);
        QCOMPARE(bundle.leftovers(), QStringList());

        // The relauncher waits for the old process, then starts the installed program again.
        const QString launching = QStringLiteral("launching ") + bundle.program();
        QVERIFY2(waitUntil([&] { return relauncherLog(home).contains(launching); }, 30s),
                 qPrintable(relauncherLog(home)));
        QVERIFY2(
            waitUntil(
                [&] { return (relaunched = UpdateBundle::running(bundle.program())).has_value(); },
                15s),
            qPrintable(relauncherLog(home)));
    }
};

QTEST_MAIN(TestUpdateE2e)
#include "test_update_e2e.moc"
