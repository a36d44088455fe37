// "ログイン時に起動" writes and removes the desktop's autostart entry in a private config
// folder: its file, the program's path quoted for the Exec line, and a folder that cannot be
// made leaving the switch off.
#include "artifacts.h"
#include "config/app_config.h"
#include "container/provider_container.h"
#include "screens/notification_settings/desktop_settings_section.h"
#include "services/platform/autostart_entry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;

// `m_config` serves as the config home through XDG_CONFIG_HOME, so entries are written in a
// temporary folder rather than the real autostart folder.
class TestStartAtLogin : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    // The expected entry path is `<config>/autostart/<applicationId>.desktop`, for example
    // "app.velmio.test.desktop" under the temporary folder.
    QString entryFile(const AppConfig& config) const {
        return m_config.filePath(QStringLiteral("autostart/")) + config.applicationId +
               QStringLiteral(".desktop");
    }

    // A missing or unreadable file gives an empty list, so the line checks fail instead of reading
    // garbage; blank lines are dropped.
    static QStringList linesOf(const QString& file) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // Set before any section is built, so every section made later sees the temporary folder.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }

    void switchWritesAndRemovesTheEntry() {
        AppConfig config;
        config.applicationId = QStringLiteral("app.velmio.test");
        ProviderContainer container(config);
        DesktopSettingsSection section(container);
        QCheckBox* box = section.startAtLoginSwitch();
        QVERIFY(!box->isChecked());
        QVERIFY(!QFile::exists(entryFile(config)));

        // The file is read right after the click without waiting, so the section must write the
        // entry synchronously.
        box->click();
        QVERIFY(box->isChecked());
        section.resize(480, section.sizeHint().height());
        QVERIFY(section.grab().save(test::artifactPath(QStringLiteral("desktop-settings.png"))));
        const QStringList lines = linesOf(entryFile(config));
        // The group header must be the first non-empty line; the other keys are found with
        // `contains`, so their order is free.
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        // The Exec line uses the same quoting as `quotedForExec` on this program's own path,
        // followed by a `--hidden` argument.
        QVERIFY(
            lines.contains(QStringLiteral("Exec=") +
                           AutostartEntry::quotedForExec(QCoreApplication::applicationFilePath()) +
                           QStringLiteral(" --hidden")));
        QVERIFY(lines.contains(QStringLiteral("Icon=app.velmio.test")));

        // A new screen shows what is on disk.
        DesktopSettingsSection again(container);
        // A second section on the same container starts checked, so the switch state comes from
        // the file on disk.
        QVERIFY(again.startAtLoginSwitch()->isChecked());
        again.startAtLoginSwitch()->click();
        // Unchecking deletes the file rather than leaving an entry behind.
        QVERIFY(!QFile::exists(entryFile(config)));
        QVERIFY(!again.startAtLoginSwitch()->isChecked());
    }

    void folderThatCannotBeMade() {
        AppConfig config;
        config.applicationId = QStringLiteral("app.velmio.blocked");
        QTemporaryDir elsewhere;
        // A plain file named "autostart" stands where the folder must be made, so creating the
        // folder fails.
        QFile blocker(elsewhere.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        qputenv("XDG_CONFIG_HOME", elsewhere.path().toUtf8());
        ProviderContainer container(config);
        DesktopSettingsSection section(container);
        section.startAtLoginSwitch()->click();
        // After the failed write the switch falls back to off instead of showing a state that is
        // not on disk.
        QVERIFY(!section.startAtLoginSwitch()->isChecked());
        // The entry class itself reports the failure as false, whatever program path it is given.
        QVERIFY(!AutostartEntry(config.applicationId, QStringLiteral("/x")).setEnabled(true));
        // Restores the temporary folder for the test functions that follow.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void execQuoting_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/velmio")
                               << QStringLiteral("/usr/bin/velmio");
        // A space makes the whole path go inside double quotes.
        QTest::newRow("blank") << QStringLiteral("/opt/My Apps/velmio")
                               << QStringLiteral("\"/opt/My Apps/velmio\"");
        QTest::newRow("dollar and quote")
            << QStringLiteral("/tmp/a$b\"c") << QStringLiteral("\"/tmp/a\\\\$b\\\\\"c\"");
        QTest::newRow("backslash")
            << QStringLiteral("/tmp/a\\b") << QStringLiteral("\"/tmp/a\\\\\\\\b\"");
        // A percent sign is doubled, and the path is quoted as well.
        QTest::newRow("percent") << QStringLiteral("/tmp/100%") << QStringLiteral("\"/tmp/100%%\"");
        // Non-ASCII letters alone need no quoting.
        QTest::newRow("japanese") << QStringLiteral("/home/山田/velmio")
                                  << QStringLiteral("/home/山田/velmio");
    }

    void execQuoting() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(AutostartEntry::quotedForExec(program), exec);
    }
};

QTEST_MAIN(TestStartAtLogin)
#include "test_start_at_login.moc"
