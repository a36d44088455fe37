// The version check against the local server, offscreen: an announced newer version offers
// the update (with or without its download), the sidebar's dot follows the session, answers
// without this platform or without "latest" offer nothing, a second "再確認" while one runs
// does nothing, a failed check says why, and each value is spoken with its caption.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/update_providers.h"
#include "screens/version/version_check_screen.h"
#include "services/auth/auth_service.h"
#include "services/update/version_cache.h"
#include "wait.h"

#include <QAccessible>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Upper limit for every wait on the server, the sign-in or refreshFinished in this file.
constexpr auto bound = 15s;

// Invalid JSON yields an empty object here, so AppVersions::fromJson alone decides what an odd
// literal produces.
std::optional<AppVersions> versions(const char* json) {
    return AppVersions::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

// Checks VersionCheckScreen against a local dev server whose app_versions.json each test rewrites.
// The session is signed in and the current version is 1.4.2 build 57, compared as "1.4.2+57".
class TestVersionCheckScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    test::DevServerFixture m_server;
    // Temporary directory given to HeadlessSignIn::install as its socket path; it lives for the
    // whole run.
    QTemporaryDir m_sockets;
    std::unique_ptr<ProviderContainer> m_container;

    // Truncate keeps a shorter JSON from leaving bytes of the previous answer behind. The file is
    // closed when it goes out of scope, before the screen checks.
    void announce(const QByteArray& json) {
        QFile file(m_server.dataDir() + QStringLiteral("/app_versions.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // A shown screen whose first check has finished.
    std::unique_ptr<VersionCheckScreen> checkedScreen() {
        auto screen = std::make_unique<VersionCheckScreen>(*m_container);
        // The spy exists before show(), so a check that show() starts and finishes quickly is
        // still caught. On timeout the function returns null, which callers QVERIFY.
        QSignalSpy finished(screen.get(), &VersionCheckScreen::refreshFinished);
        screen->show();
        if (!finished.wait(int(std::chrono::milliseconds(bound).count())))
            return nullptr;
        return screen;
    }

    static QString text(QWidget* screen, const char* name) {
        auto* label = screen->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    static bool shown(QWidget* screen, const char* name) {
        auto* widget = screen->findChild<QWidget*>(QLatin1String(name));
        // isVisibleTo(screen) reflects whether the screen itself hides the widget, not whether its
        // window is on screen.
        return widget && widget->isVisibleTo(screen);
    }

    // Counts "/auth/me →" lines in the server log; the recheck test compares counts before and
    // after to learn how many checks reached the server.
    int fetchesOfAccount() { return int(m_server.log().count(QStringLiteral("/auth/me →"))); }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        AppConfig config = m_server.clientConfig();
        // Version and build number combine into "1.4.2+57", shown as currentVersion. The cache is
        // set before the container is built and reset in cleanupTestCase.
        config.version = QStringLiteral("1.4.2");
        config.buildNumber = QStringLiteral("57");
        initCurrentVersionCache(config);
        m_container = std::make_unique<ProviderContainer>(config);
        test::HeadlessSignIn::install(*m_container, QStringLiteral("alice@velmio.test"),
                                      m_sockets.path());
        auto& session = m_container->read(authStateProvider);
        // Logs in only after the session's initial state stops loading, then stores the real
        // login's user, tenants and app versions in it.
        QVERIFY(test::waitUntil([&] { return !session.state().isLoading(); }, bound));
        const AuthResult me = test::await(
            m_container->read(authServiceProvider).login(QStringLiteral("1.4.2"), "device"), 20s);
        session.setLoggedIn(me.user, me.tenants, me.appVersions);
    }

    void cleanupTestCase() { resetCurrentVersionCache(); }

    void updateRule_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("available");
        // Only "latest" in the macos entry matters, build number included. +58 beats +57; the same
        // or an older version does not. A high minimum alone, an ios-only answer or a missing
        // latest offers nothing.
        QTest::newRow("newer build") << QByteArray("{\"macos\":{\"latest\":\"1.4.2+58\"}}") << true;
        QTest::newRow("same") << QByteArray("{\"macos\":{\"latest\":\"1.4.2+57\"}}") << false;
        QTest::newRow("older") << QByteArray("{\"macos\":{\"latest\":\"1.3.9\"}}") << false;
        QTest::newRow("minimum ignored")
            << QByteArray("{\"macos\":{\"latest\":\"1.0.0\",\"minimum\":\"9.0.0\"}}") << false;
        QTest::newRow("other platform only")
            << QByteArray("{\"ios\":{\"latest\":\"9.0.0\"}}") << false;
        QTest::newRow("latest absent") << QByteArray("{\"macos\":{}}") << false;
    }

    void updateRule() {
        QFETCH(QByteArray, json);
        QFETCH(bool, available);
        QCOMPARE(isUpdateAvailable(versions(json.constData()), QStringLiteral("1.4.2+57")),
                 available);
        // Without a current version, no answer ever offers an update.
        QVERIFY(!isUpdateAvailable(versions(json.constData()), std::nullopt));
    }

    void newerVersionOffersTheUpdateAndLightsTheDot() {
        announce(
            "{\"macos\":{\"latest\":\"2.0.0+3\",\"minimum\":\"1.0.0\",\"download_url\":\"http://"
            "127.0.0.1:1/velmio.tar.gz\",\"release_notes_url\":\"http://127.0.0.1:1/notes\"}}");
        // Watched before the screen exists, so the value follows hasUpdateProvider as the check
        // lands and lights the sidebar dot.
        auto dot = m_container->watch(hasUpdateProvider);
        auto screen = checkedScreen();
        QVERIFY(screen);
        QCOMPARE(text(screen.get(), "currentVersion"), QStringLiteral("1.4.2+57"));
        QCOMPARE(text(screen.get(), "latestVersion"), QStringLiteral("2.0.0+3"));
        QCOMPARE(text(screen.get(), "minimumVersion"), QStringLiteral("1.0.0"));
        QCOMPARE(text(screen.get(), "updateText"),
                 QStringLiteral("新しいバージョン 1.4.2+57 → 2.0.0+3 が利用可能です"));
        QVERIFY(shown(screen.get(), "updateNowButton"));
        QVERIFY(shown(screen.get(), "releaseNotesButton"));
        QVERIFY(!shown(screen.get(), "upToDateText"));
        QVERIFY(dot.value());
        // A screen reader reads each value, labelled by its caption (never the caption twice).
        const QList<std::pair<const char*, QString>> spoken{
            {"currentVersion", QStringLiteral("現在のバージョン")},
            {"latestVersion", QStringLiteral("最新バージョン")},
            {"minimumVersion", QStringLiteral("必要なバージョン")}};
        // Each value label must expose its displayed text as its name and exactly one Label
        // relation, whose name is the caption.
        for (const auto& [name, caption] : spoken) {
            QAccessibleInterface* value = QAccessible::queryAccessibleInterface(
                screen->findChild<QLabel*>(QLatin1String(name)));
            QCOMPARE(value->text(QAccessible::Name), text(screen.get(), name));
            const auto labels = value->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), caption);
        }

        QUrl started;
        QString latest;
        // Replaces the starter, so the click only records the URL and version that the update
        // would use.
        screen->setUpdateStarter([&](QWidget*, const QUrl& url, const QString& version) {
            started = url;
            latest = version;
        });
        screen->findChild<QPushButton*>(QStringLiteral("updateNowButton"))->click();
        QCOMPARE(started, QUrl(QStringLiteral("http://127.0.0.1:1/velmio.tar.gz")));
        QCOMPARE(latest, QStringLiteral("2.0.0+3"));

        // The same version announced again without a download: the box stays, its button goes.
        announce("{\"macos\":{\"latest\":\"2.0.0+3\"}}");
        QSignalSpy finished(screen.get(), &VersionCheckScreen::refreshFinished);
        screen->refresh();
        QVERIFY(finished.wait(int(std::chrono::milliseconds(bound).count())));
        QVERIFY(shown(screen.get(), "updateText"));
        QVERIFY(!shown(screen.get(), "updateNowButton"));
        QVERIFY(!shown(screen.get(), "releaseNotesButton"));
    }

    void nothingAnnouncedForThisPlatform() {
        // With only ios announced, latest reads 不明, the minimum row is hidden, neither update nor
        // up-to-date text shows, and the dot stays off.
        announce("{\"ios\":{\"latest\":\"9.0.0\"}}");
        auto dot = m_container->watch(hasUpdateProvider);
        auto screen = checkedScreen();
        QVERIFY(screen);
        QCOMPARE(text(screen.get(), "latestVersion"), QStringLiteral("不明"));
        QVERIFY(!shown(screen.get(), "minimumVersion"));
        QVERIFY(!shown(screen.get(), "updateText"));
        QVERIFY(!shown(screen.get(), "upToDateText"));
        QVERIFY(!dot.value());
    }

    void latestAbsentIsUpToDate() {
        announce("{\"macos\":{\"minimum\":\"1.0.0\"}}");
        auto screen = checkedScreen();
        QVERIFY(screen);
        // A macos entry without latest shows 0.0.0+0 and counts as up to date.
        QCOMPARE(text(screen.get(), "latestVersion"), QStringLiteral("0.0.0+0"));
        QVERIFY(shown(screen.get(), "upToDateText"));
        QVERIFY(!shown(screen.get(), "updateText"));
    }

    void secondRecheckWhileOneRunsDoesNothing() {
        auto screen = checkedScreen();
        QVERIFY(screen);
        const int before = fetchesOfAccount();
        QSignalSpy finished(screen.get(), &VersionCheckScreen::refreshFinished);
        auto* button = screen->findChild<QPushButton*>(QStringLiteral("recheckButton"));
        button->click();
        // The click sets isChecking and disables the button at once, before any answer arrives.
        QVERIFY(screen->isChecking());
        QVERIFY(!button->isEnabled());
        // This call must be ignored: a single refreshFinished and a single /auth/me fetch prove
        // only the click's check ran.
        screen->refresh();
        QVERIFY(finished.wait(int(std::chrono::milliseconds(bound).count())));
        m_server.request("GET", QStringLiteral("/log-order-marker")); // orders the log
        QCOMPARE(fetchesOfAccount() - before, 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(button->isEnabled());
    }

    void failedCheckSaysWhy() {
        auto screen = checkedScreen();
        QVERIFY(screen);
        // Slots run in declaration order, so the versions file still holds the answer announced in
        // latestAbsentIsUpToDate. That is why latestVersion is expected to stay 0.0.0+0 after the
        // failed refresh.
        m_server.stop();
        QSignalSpy finished(screen.get(), &VersionCheckScreen::refreshFinished);
        screen->refresh();
        QVERIFY(finished.wait(int(std::chrono::milliseconds(bound).count())));
        QVERIFY(shown(screen.get(), "versionError"));
        QVERIFY(text(screen.get(), "versionError").startsWith(QStringLiteral("エラー: ")));
        // What the last good answer said stays.
        QCOMPARE(text(screen.get(), "latestVersion"), QStringLiteral("0.0.0+0"));
    }
};

QTEST_MAIN(TestVersionCheckScreen)
#include "test_version_check_screen.moc"
