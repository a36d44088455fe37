// The self-update with the real updater, installer, relauncher and local server, in this
// process so that the notice can be read. A second local server announces each case for real:
// a 500-byte file, an archive signed by a key the program does not trust, a good archive whose
// copy fails (rolled back), and finally a good archive that replaces the installed copy, after
// which the relauncher starts the installed program again.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/session_providers.h"
#include "screens/version/version_check_screen.h"
#include "services/update/linux_auto_updater.h"
#include "signed_in_session.h"
#include "update_bundle.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using namespace velmio;
using namespace velmio::test;

class TestUpdateInstallE2e : public QObject {
    Q_OBJECT

    UpdateBundle bundle;
    SignedInSession session;
    QString installedVersion;

    // The versions a local server announcing `archive` signed by `key` answers with.
    std::optional<AppVersions> announced(DevServerFixture& announcer, const QString& archive,
                                         const QString& key) {
        if (!announcer.start(
                {.seedDemo = true, .extraArguments = UpdateBundle::announcing(archive, key)}))
            return std::nullopt;
        const QString token = announcer.signIn(QStringLiteral("alice@velmio.test"));
        const QJsonObject me =
            announcer.request("GET", QStringLiteral("/api/mobile/auth/me"), token).json();
        return AppVersions::fromJson(me[QStringLiteral("app_versions")].toObject());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(bundle.prepare(), qPrintable(bundle.error()));
        installedVersion = bundle.installedVersion();
        QVERIFY2(session.start(), qPrintable(session.errorText()));
    }

    void failuresEndInANoticeAndLeaveTheInstallAlone_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("copyTool");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("detail");
        QTest::newRow("500-byte download")
            << bundle.shortArchive() << UpdateBundle::testKey() << QStringLiteral("cp")
            << QStringLiteral("アップデート失敗: DMG ダウンロード失敗 ( ファイルサイズ不足 )")
            << QString();
        QTest::newRow("signed by another key")
            << bundle.newerArchive() << bundle.otherKey() << QStringLiteral("cp")
            << QStringLiteral("アップデート失敗: DMG 署名検証失敗: ") << QString();
        // The copy into place fails after the old folder was moved aside: it is put back.
        QTest::newRow("copy fails, rolled back")
            << bundle.newerArchive() << UpdateBundle::testKey() << QStringLiteral("false")
            << QStringLiteral("アップデート失敗: インストーラ失敗: ")
            << QStringLiteral("copy failed, rolling back");
    }

    // Shows the version page, lets `announcer` announce `archive` signed by `key`, and presses
    // "今すぐアップデート" with the real updater set to replace the bundle's copy.
    void pressUpdate(QWidget& window, DevServerFixture& announcer, const QString& archive,
                     const QString& key, const QString& copyTool, qint64 pid,
                     std::function<void()> endProcess) {
        ProviderContainer& container = session.container();
        window.resize(1000, 700);
        auto* screen = new VersionCheckScreen(container, &window);
        screen->resize(window.size());
        screen->setUpdateRunner([=, this, &container](UpdateCancelToken& cancel, QUrl url,
                                                      std::function<void(double)> onProgress) {
            LinuxAutoUpdater::Options options = LinuxAutoUpdater::defaults(container.config());
            options.cacheDir = cacheDir();
            options.installedFolder = bundle.installed();
            options.tools.cp = copyTool;
            options.pid = pid;
            options.endProcess = endProcess;
            const LinuxAutoUpdater updater(container.read(hostChannelsProvider).updater, options);
            return updater.downloadAndInstall(cancel, std::move(url), std::move(onProgress));
        });
        QSignalSpy refreshed(screen, &VersionCheckScreen::refreshFinished);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(refreshed.count() > 0 || refreshed.wait(15000));

        // The session now holds what the announcing server says, as after "再確認" there.
        const auto versions = announced(announcer, archive, key);
        QVERIFY2(versions && versions->macos, qPrintable(announcer.errorText()));
        auto& auth = container.read(authStateProvider);
        const AuthSnapshot current = *auth.state().value();
        auth.setLoggedIn(*current.user, current.tenants, versions);

        QPushButton* button = nullptr;
        QVERIFY(waitUntil([&] {
            return (button = shownChild<QPushButton>(window, QStringLiteral("updateNowButton")));
        }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString cacheDir() const {
        return bundle.path(QStringLiteral("cache/") +
                           QString::fromUtf8(QTest::currentTestFunction()) +
                           QString::fromUtf8(QTest::currentDataTag()));
    }

    void failuresEndInANoticeAndLeaveTheInstallAlone() {
        QFETCH(QString, archive);
        QFETCH(QString, key);
        QFETCH(QString, copyTool);
        QFETCH(QString, notice);
        QFETCH(QString, detail);
        QWidget window;
        DevServerFixture announcer;
        bool ended = false;
        pressUpdate(window, announcer, archive, key, copyTool, QCoreApplication::applicationPid(),
                    [&ended] { ended = true; });
        if (QTest::currentTestFailed())
            return;
        QLabel* text = nullptr;
        QVERIFY(waitUntil(
            [&] {
                return (text = shownChild<QLabel>(window, QStringLiteral("toastText"))) != nullptr;
            },
            60s));
        QVERIFY2(text->text().startsWith(notice), qPrintable(text->text()));
        QVERIFY2(text->text().contains(detail), qPrintable(text->text()));
        QVERIFY(!ended);
        QCOMPARE(bundle.installedVersion(), installedVersion);
        QCOMPARE(bundle.leftovers(), QStringList());
    }

    // Last, as it replaces the copy: the new version is in place, no backup is left, and once
    // the old process has ended (a stand-in here, so this test lives on) the relauncher starts
    // the installed program again.
    void installsTheNewVersionAndStartsItAgain() {
        QProcess standIn;
        standIn.start(QStringLiteral("cat"));
        QVERIFY(standIn.waitForStarted());
        QWidget window;
        DevServerFixture announcer;
        bool ended = false;
        pressUpdate(window, announcer, bundle.newerArchive(), UpdateBundle::testKey(),
                    QStringLiteral("cp"), standIn.processId(), [&] {
                        ended = true;
                        standIn.closeWriteChannel();
                    });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitUntil([&] { return ended; }, 120s));
        QCOMPARE(bundle.installedVersion(), UpdateBundle::newerVersion);
        QCOMPARE(bundle.leftovers(), QStringList());
        const QString log = cacheDir() + QStringLiteral("/velmio-relaunch.log");
        const QString launching = QStringLiteral("launching ") + bundle.program();
        QVERIFY2(waitUntil([&] { return UpdateBundle::readText(log).contains(launching); }, 30s),
                 qPrintable(UpdateBundle::readText(log)));
        std::optional<qint64> relaunched;
        QVERIFY(waitUntil(
            [&] { return (relaunched = UpdateBundle::running(bundle.program())).has_value(); },
            15s));
        QVERIFY(UpdateBundle::stop(*relaunched));
    }
};

QTEST_MAIN(TestUpdateInstallE2e)
#include "test_update_install_e2e.moc"
