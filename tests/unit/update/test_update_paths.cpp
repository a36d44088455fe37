// The shell quoting of the update scripts (checked by a real sh reading the words back)
// and the rules for the installed folder and for administrator rights.
#include "core/shell_quote.h"
#include "services/update/install_location.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;

class TestUpdatePaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quotedWordReadsBackLiterally_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("/opt/velmio");
        QTest::newRow("spaces") << QStringLiteral("/home/a b/ c ");
        QTest::newRow("single quotes") << QStringLiteral("/tmp/it's 'here''");
        QTest::newRow("double quotes") << QStringLiteral("/tmp/\"x\"");
        QTest::newRow("dollar") << QStringLiteral("/tmp/$HOME/${PATH}/$(id)");
        QTest::newRow("backticks") << QStringLiteral("/tmp/`touch /tmp/pwned`");
        QTest::newRow("newline") << QStringLiteral("/tmp/a\nrm -rf /");
        QTest::newRow("glob and separators") << QStringLiteral("/tmp/*; ls | cat & \\");
        QTest::newRow("japanese") << QStringLiteral("/home/太郎/ヴェルミオ 更新");
        QTest::newRow("empty") << QString();
    }

    void quotedWordReadsBackLiterally() {
        QFETCH(QString, text);
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("printf '%s|' ") + shellQuote(text)});
        QVERIFY(sh.waitForFinished());
        QCOMPARE(sh.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), text + QLatin1Char('|'));
    }

    void installedFolderNeedsTheMarker() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("my apps/velmio"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/share/velmio")));
        // Without the marker: a build tree or a moved package installs to the default place.
        QCOMPARE(InstallLocation::installedFolder(root + QStringLiteral("/bin")),
                 QStringLiteral("/opt/velmio"));
        QFile marker(root + QStringLiteral("/share/velmio/bundle"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("1.0.0+1\n");
        marker.close();
        QCOMPARE(InstallLocation::installedFolder(root + QStringLiteral("/bin")),
                 QDir(root).canonicalPath());
        // Reached through a link, the real folder is replaced.
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(root, link));
        QCOMPARE(InstallLocation::installedFolder(link + QStringLiteral("/bin")),
                 QDir(root).canonicalPath());
        QCOMPARE(InstallLocation::installedFolder(QStringLiteral("/nonexistent/bin")),
                 QStringLiteral("/opt/velmio"));
    }

    // The machine's user may write anywhere, so the rule is checked against a stand-in.
    void administratorWhenFolderOrParentIsNotWritable_data() {
        QTest::addColumn<bool>("parentWritable");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("needed");
        QTest::newRow("both writable") << true << true << false;
        QTest::newRow("parent read-only") << false << true << true;
        QTest::newRow("folder read-only") << true << false << true;
    }

    void administratorWhenFolderOrParentIsNotWritable() {
        QFETCH(bool, parentWritable);
        QFETCH(bool, folderWritable);
        QFETCH(bool, needed);
        QTemporaryDir dir;
        const QString installed = dir.filePath(QStringLiteral("velmio"));
        QVERIFY(QDir().mkpath(installed));
        QStringList asked;
        const auto writable = [&](const QString& path) {
            asked << path;
            return path == installed ? folderWritable : parentWritable;
        };
        QCOMPARE(InstallLocation::needsAdministrator(installed, writable), needed);
        QCOMPARE(asked.first(), dir.path());
        // A folder that is not there yet is judged by its parent alone.
        asked.clear();
        QCOMPARE(InstallLocation::needsAdministrator(dir.filePath(QStringLiteral("new")), writable),
                 !parentWritable);
        QCOMPARE(asked, QStringList{dir.path()});
    }
};

QTEST_GUILESS_MAIN(TestUpdatePaths)
#include "test_update_paths.moc"
