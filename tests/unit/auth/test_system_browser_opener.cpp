// The system browser as xdg-open reports it: a launcher that fails (no browser set) must
// read as "no browser", so that sign-in can show the address instead.
#include "services/platform/system_browser_opener.h"
#include "wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestSystemBrowserOpener : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_path;

    // An xdg-open that runs `body` and records its argument.
    void fakeXdgOpen(const QByteArray& body) {
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\necho \"$1\" > \"${0%/*}/opened\"\n" + body + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }

    QString opened() const {
        QFile file(m_bin.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        m_path = qgetenv("PATH");
        // Only the fake: the machine's own xdg-open must not be found.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void init() {
        QFile::remove(m_bin.filePath(QStringLiteral("xdg-open")));
        QFile::remove(m_bin.filePath(QStringLiteral("opened")));
    }

    void reportsWhetherABrowserTookTheAddress_data() {
        QTest::addColumn<QByteArray>("script"); // empty: no xdg-open at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("browser opened") << QByteArray("exit 0") << true;
        QTest::newRow("no browser set") << QByteArray("exit 3") << false;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
        QTest::newRow("browser stays in front") << QByteArray("exec /bin/sleep 30") << true;
    }

    void reportsWhetherABrowserTookTheAddress() {
        QFETCH(QByteArray, script);
        QFETCH(bool, opened);
        fakeXdgOpen(script);
        SystemBrowserOpener browser(300ms);
        const QUrl url(QStringLiteral("https://id.example/oauth/authorize?state=a%20b"));
        QCOMPARE(test::await(browser.open(url)), opened);
        QCOMPARE(this->opened(), url.toString(QUrl::FullyEncoded));
    }

    void withoutXdgOpenNothingOpens() {
        SystemBrowserOpener browser(300ms);
        QVERIFY(!test::await(browser.open(QUrl(QStringLiteral("https://id.example/")))));
    }

    // Only web addresses go to the launcher: it would also run local files.
    void onlyWebAddressesAreHandedOn() {
        fakeXdgOpen("exit 0");
        SystemBrowserOpener browser(300ms);
        QVERIFY(!test::await(browser.open(QUrl(QStringLiteral("file:///etc/passwd")))));
        QVERIFY(opened().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSystemBrowserOpener)
#include "test_system_browser_opener.moc"
