// The installer script run for real as this user on small bundle archives: a swap that
// removes the backup, a failing copy rolled back, a new program that does not start, and
// paths with spaces and quotes, and a staged archive whose signature does not match.
#include "config/app_config.h"
#include "services/update/installer_script.h"
#include "update_bundle_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using test::UpdateBundleFixture;

namespace {

// Result of one script run; exitCode stays -1 when the script could not be written or did not
// finish, which no expected exit code in these tests matches.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Writes the generated script text to scriptPath, then runs it with /bin/sh and waits up to 60 s;
// either failure returns a default Run.
Run runScript(const InstallerScript& installer, const QString& scriptPath) {
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(installer.text().toUtf8());
    file.close();
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {scriptPath});
    if (!sh.waitForFinished(60'000))
        return {};
    return {sh.exitCode(), QString::fromUtf8(sh.readAllStandardOutput()),
            QString::fromUtf8(sh.readAllStandardError())};
}

} // namespace

class TestInstallerScript : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;

    // Joins a name onto m_root, which a data row may switch to a folder whose name holds spaces
    // and quotes.
    QString path(const QString& name) const { return m_root + QLatin1Char('/') + name; }
    // Only the installed folder may be left beside it: no backup, no staging folder.
    QStringList besideInstalled() const {
        // Lists every entry in apps, hidden ones included; after a run the tests expect only
        // "velmio", so a backup or staging folder left behind fails them.
        return QDir(path(QStringLiteral("apps")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // All three paths are taken from m_root at call time, so this must be called after a data row
    // has set m_root.
    InstallerScript installer() const {
        InstallerScript script;
        script.logPath = path(QStringLiteral("installer.log"));
        script.archivePath = path(QStringLiteral("update.tar.gz"));
        script.installedPath = path(QStringLiteral("apps/velmio"));
        return script;
    }

private Q_SLOTS:
    // Each test gets a fresh temporary folder with an installed version 1.0.0+1, which the failure
    // tests expect to find unchanged.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path();
        QVERIFY(UpdateBundleFixture::makeInstalled(path(QStringLiteral("apps/velmio")),
                                                   QStringLiteral("1.0.0+1")));
    }

    void swapsInTheNewFolder_data() {
        QTest::addColumn<QString>("root");
        QTest::newRow("plain") << QString();
        // The name holds double quotes, an apostrophe, $HOME and backticks, so any path the script
        // leaves unquoted or lets the shell expand would break the run.
        QTest::newRow("spaces and quotes") << QStringLiteral("my \"dir\" it's $HOME `x`");
    }

    void swapsInTheNewFolder() {
        QFETCH(QString, root);
        if (!root.isEmpty()) {
            // The plain row keeps the folder made by init; this row moves m_root into the awkward
            // subfolder and installs 1.0.0+1 there as well.
            m_root = m_dir->filePath(root);
            QVERIFY(UpdateBundleFixture::makeInstalled(path(QStringLiteral("apps/velmio")),
                                                       QStringLiteral("1.0.0+1")));
        }
        QVERIFY(UpdateBundleFixture::makeArchive(m_root, path(QStringLiteral("update.tar.gz")),
                                                 QStringLiteral("2.0.0+5")));
        const Run run = runScript(installer(), path(QStringLiteral("installer.sh")));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("OK v2.0.0+5 user=")), qPrintable(run.out));
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("2.0.0+5"));
        // A file only the old version had is gone, so the new folder replaced the old one rather
        // than being copied over it.
        QVERIFY(!QFile::exists(path(QStringLiteral("apps/velmio/old-only.txt"))));
        QCOMPARE(besideInstalled(), QStringList{QStringLiteral("velmio")});
        QFile log(path(QStringLiteral("installer.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("] copy complete")));
        QVERIFY(text.contains(QStringLiteral("] done, new version=2.0.0+5")));
    }

    void failedCopyPutsTheOldFolderBack() {
        QVERIFY(UpdateBundleFixture::makeArchive(m_root, path(QStringLiteral("update.tar.gz")),
                                                 QStringLiteral("2.0.0+5")));
        // A copy that gets half-way and fails.
        const QString brokenCp = path(QStringLiteral("broken-cp"));
        // The loop leaves $last set to the final argument, the copy's destination; the script
        // creates it, puts a partial file there and exits 1.
        QVERIFY(UpdateBundleFixture::writeExecutable(
            brokenCp, "#!/bin/sh\nfor last; do :; done\nmkdir -p \"$last\"\n"
                      "echo partial > \"$last/partial\"\nexit 1\n"));
        InstallerScript script = installer();
        script.tools.cp = brokenCp;
        const Run run = runScript(script, path(QStringLiteral("installer.sh")));
        // Exit code 5 marks the failed copy; the checks below show the rollback restored the old
        // folder whole and removed the half-written one.
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(run.err.contains(QStringLiteral("ERROR: copy failed")), qPrintable(run.err));
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("1.0.0+1"));
        QVERIFY(QFile::exists(path(QStringLiteral("apps/velmio/old-only.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("apps/velmio/partial"))));
        QCOMPARE(besideInstalled(), QStringList{QStringLiteral("velmio")});
    }

    // Each row names how the archive is made, with the exit code and the stderr text the script
    // must give for it.
    void unusableArchiveLeavesTheOldFolder_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("program fails --version")
            << QByteArray("broken") << 3 << QStringLiteral("new program does not run");
        QTest::newRow("not an archive")
            << QByteArray("garbage") << 11 << QStringLiteral("tar failed");
        QTest::newRow("no velmio folder") << QByteArray("other") << 2 << QStringLiteral("missing");
        QTest::newRow("signature does not match")
            << QByteArray("unsigned") << 3 << QStringLiteral("archive signature invalid");
    }

    void unusableArchiveLeavesTheOldFolder() {
        QFETCH(QByteArray, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QString archive = path(QStringLiteral("update.tar.gz"));
        if (kind == "broken") {
            QVERIFY(UpdateBundleFixture::makeArchive(m_root, archive, QStringLiteral("2.0.0+5"),
                                                     false));
        } else if (kind == "garbage") {
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 'x' bytes are not a gzip tar, so extraction fails (exit 11).
            file.write(QByteArray(4096, 'x'));
        } else if (kind == "other") {
            QProcess tar;
            // Its only top-level entry is apps, so the script does not find the folder it expects
            // at the top (exit 2).
            tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"),
                                              m_root, QStringLiteral("apps")});
            QVERIFY(tar.waitForFinished() && tar.exitCode() == 0);
        }
        InstallerScript script = installer();
        // The archive itself is good; only the 64-byte signature, every byte 0x01, does not belong
        // to it, checked against the build's update public key.
        if (kind == "unsigned") {
            // A well-formed key and a signature that is not of this archive.
            QVERIFY(UpdateBundleFixture::makeArchive(m_root, archive, QStringLiteral("2.0.0+5")));
            script.signaturePath = path(QStringLiteral("update.tar.gz.sig"));
            script.publicKey = AppConfig::fromBuild().updatePublicKey;
            QFile signature(script.signaturePath);
            QVERIFY(signature.open(QIODevice::WriteOnly));
            signature.write(QByteArray(64, '\1'));
        }
        const Run run = runScript(script, path(QStringLiteral("installer.sh")));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        // The "OK" line appears only on success, so stdout stays empty on every failure row.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("1.0.0+1"));
        QCOMPARE(besideInstalled(), QStringList{QStringLiteral("velmio")});
    }
};

QTEST_GUILESS_MAIN(TestInstallerScript)
#include "test_installer_script.moc"
