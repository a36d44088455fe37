// The updater channel runs the installer statement through pkexec. No polkit agent can run
// here, so a stand-in pkexec on disk plays its part: it records that it ran and then
// either runs the command as the real one would after a granted prompt, or exits with
// pkexec's code for a dismissed prompt (126). The command copies the script and runs the
// copy only when it has the digest of the statement.
#include "app_delegate.h"
#include "channel/channel_messenger.h"
#include "config/app_config.h"
#include "main_window.h"
#include "services/platform/admin_installer_statement.h"
#include "wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;

namespace {

bool writeExecutable(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const QByteArray failingScript = "echo working\necho 'disk full' >&2\nexit 3\n";

} // namespace

class TestHostAdminInstaller : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QByteArray record = "echo \"$@\" >> '" + path("ran").toUtf8() + "'\n";
        QVERIFY(writeExecutable(path("pkexec-grants"), "#!/bin/sh\n" + record + "exec \"$@\"\n"));
        QVERIFY(writeExecutable(path("pkexec-cancels"), "#!/bin/sh\n" + record + "exit 126\n"));
        QVERIFY(writeExecutable(path("it's install.sh"), "echo installed\n"));
        QVERIFY(writeExecutable(path("failing.sh"), failingScript));
    }

    void runsOnlyTheInstallerStatement_data() {
        QTest::addColumn<QString>("pkexec");
        QTest::addColumn<QVariant>("script");
        QTest::addColumn<QString>("code"); // empty: success
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("pkexecRuns");

        const QString installer =
            AdminInstallerStatement::build(path("it's install.sh"), "echo installed\n");
        QTest::newRow("granted") << "pkexec-grants" << QVariant(installer) << ""
                                 << "installed" << true;
        QTest::newRow("prompt cancelled")
            << "pkexec-cancels" << QVariant(installer) << "AS_ERROR_-128"
            << "User canceled." << true;
        QTest::newRow("installer fails")
            << "pkexec-grants"
            << QVariant(AdminInstallerStatement::build(path("failing.sh"), failingScript))
            << "AS_ERROR_3"
            << "disk full" << true;
        // Something swapped the script after the updater wrote it: root runs nothing of it.
        QTest::newRow("script changed")
            << "pkexec-grants"
            << QVariant(AdminInstallerStatement::build(path("it's install.sh"), "echo other\n"))
            << "AS_ERROR_70"
            << "the installer script changed after it was written" << true;
        QTest::newRow("empty") << "pkexec-grants" << QVariant(QString()) << "EMPTY_SCRIPT"
                               << "script is empty" << false;
        QTest::newRow("not text") << "pkexec-grants" << QVariant(42) << "EMPTY_SCRIPT"
                                  << "script is empty" << false;
        QTest::newRow("another command")
            << "pkexec-grants" << QVariant(installer + "; touch /tmp/owned") << "AS_INIT_FAILED"
            << "NSAppleScript init failed" << false;
        QTest::newRow("AppleScript text")
            << "pkexec-grants"
            << QVariant(QStringLiteral("do shell script \"x\" with administrator privileges"))
            << "AS_INIT_FAILED"
            << "NSAppleScript init failed" << false;
        QTest::newRow("pkexec missing") << "no-such-pkexec" << QVariant(installer) << "AS_ERROR_0"
                                        << "" << false;
    }

    void runsOnlyTheInstallerStatement() {
        QFETCH(QString, pkexec);
        QFETCH(QVariant, script);
        QFETCH(QString, code);
        QFETCH(QString, answer);
        QFETCH(bool, pkexecRuns);
        QFile::remove(path("ran"));

        const AppConfig config = AppConfig::fromBuild();
        ChannelMessenger messenger;
        host::MainWindow window;
        host::AppDelegate delegate(config, &messenger, &window, {path(pkexec)});
        delegate.registerChannels();
        MethodChannel updater(config.channelName("/updater"), &messenger, ChannelSide::Library);

        try {
            const QVariant result = test::await(
                updater.invokeMethod("runAdminAppleScript", QVariantMap{{"script", script}}));
            QVERIFY2(code.isEmpty(), "an error was expected");
            QCOMPARE(result.toString(), answer);
        } catch (const ChannelError& error) {
            QCOMPARE(error.code(), code);
            if (!answer.isEmpty())
                QCOMPARE(error.message(), answer);
        }
        QCOMPARE(QFile::exists(path("ran")), pkexecRuns);
        if (pkexecRuns) {
            QFile ran(path("ran"));
            QVERIFY(ran.open(QIODevice::ReadOnly));
            // The fixed root-side step, then the script's path and digest as its arguments.
            const QByteArray line = ran.readAll();
            QVERIFY2(line.startsWith("/bin/sh -c set -eu"), line.constData());
            QVERIFY2(line.contains(" velmio-installer " + m_dir.path().toUtf8()), line.constData());
        }
    }
};

QTEST_MAIN(TestHostAdminInstaller)
#include "test_host_admin_installer.moc"
