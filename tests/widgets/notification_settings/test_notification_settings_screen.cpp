// The notification settings against the local server: switches showing the server's map,
// every switch waiting while one saves and then following the saved map, do-not-disturb on
// and off through the server with the line following the account, and the version line.
#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "screens/notification_settings/dnd_tile.h"
#include "screens/notification_settings/notification_settings_screen.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The upper bound for every wait on the local server; the spy wait below uses the same 15000 ms.
constexpr auto bound = 15s;
// The switch keys the test checks; `switchFor` is called for each of them, so the screen must have
// a switch for each one.
const QStringList keys{QStringLiteral("mobile_push_all"), QStringLiteral("mention_email"),
                       QStringLiteral("mention_push"),    QStringLiteral("dm_email"),
                       QStringLiteral("dm_push"),         QStringLiteral("sound"),
                       QStringLiteral("desktop")};

} // namespace

class TestNotificationSettingsScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    // The account's token, used for direct server requests so the test reads the server's map
    // without going through the screen.
    QString m_alice;

    // Reads the saved map straight from the server; a missing key gives an undefined value, which
    // the comparisons below count as off.
    QJsonObject serverSettings() {
        return m_session.server()
            .request("GET", m_session.path(QStringLiteral("/notification-settings")), m_alice)
            .json()[QStringLiteral("settings")]
            .toObject();
    }

    // Each call builds a new screen on the same container, so a second call stands for a fresh
    // visit; it is shown so that visibility and enabled state are real.
    std::unique_ptr<NotificationSettingsScreen> openScreen() {
        auto screen = std::make_unique<NotificationSettingsScreen>(m_session.container());
        screen->resize(800, 700);
        screen->show();
        return screen;
    }

private Q_SLOTS:
    // Runs once for all test functions, which share this account on the server, so a later
    // function sees what an earlier one saved.
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_alice = m_session.tokenOf(QStringLiteral("alice@velmio.test"));
    }

    void switchesFollowTheServer() {
        const QJsonObject before = serverSettings();
        auto screen = openScreen();
        // Loading must end first, or the empty body text would prove nothing.
        QVERIFY(test::waitUntil([&] { return !screen->isLoadingShown(); }, bound));
        QVERIFY(screen->bodyText().isEmpty());
        // Wait for the first map to be shown.
        QVERIFY(test::waitUntil(
            [&] {
                for (const QString& key : keys) {
                    // A switch must be checked exactly when the server holds `true` for its key;
                    // any other value, absent included, must show unchecked.
                    if (screen->switchFor(key)->isChecked() !=
                        (before.value(key) == QJsonValue(true)))
                        return false;
                }
                return true;
            },
            bound));

        // Toggling one: every switch waits while it saves, then all follow the saved map.
        QCheckBox* sound = screen->switchFor(QStringLiteral("sound"));
        // The start state is read rather than assumed, so the test holds whichever way the server
        // had sound.
        const bool was = sound->isChecked();
        // The spy is made before the click, so a save that finishes quickly is still counted.
        QSignalSpy saved(screen.get(), &NotificationSettingsScreen::saveFinished);
        sound->click();
        // The clicked switch flips at once, before the server answers, while every listed switch,
        // not only this one, stays disabled until the save ends.
        QCOMPARE(sound->isChecked(), !was);
        QVERIFY(screen->isSaving());
        for (const QString& key : keys)
            QVERIFY(!screen->switchFor(key)->isEnabled());
        QVERIFY(saved.wait(15000));
        for (const QString& key : keys)
            QVERIFY(screen->switchFor(key)->isEnabled());
        // The server's map after the save is the reference: the screen must match it on every key,
        // not only on sound.
        const QJsonObject after = serverSettings();
        QCOMPARE(after.value(QStringLiteral("sound")), QJsonValue(!was));
        for (const QString& key : keys)
            QCOMPARE(screen->switchFor(key)->isChecked(), after.value(key) == QJsonValue(true));

        // A new visit starts from the server's map.
        auto again = openScreen();
        // The new screen loads its map asynchronously, so the check waits until sound shows the
        // saved value.
        QVERIFY(test::waitUntil(
            [&] { return again->switchFor(QStringLiteral("sound"))->isChecked() == !was; }, bound));
    }

    void doNotDisturb() {
        auto screen = openScreen();
        DndTile* tile = screen->dndTile();
        QSignalSpy applied(tile, &DndTile::applied);
        // Awaiting the apply means the account held by `authStateProvider` is already updated when
        // it is read on the next line.
        test::await(tile->apply(30));
        const auto user = m_session.container().read(authStateProvider).snapshot().user;
        QVERIFY(user && user->isInDnd());
        QVERIFY(tile->subtitle().endsWith(QStringLiteral(" まで 通知をお休み中")));
        // The subtitle starts with the end time in local time as HH:mm, five characters, which is
        // followed by the suffix checked above.
        QCOMPARE(tile->subtitle().left(5),
                 user->dndUntil->toLocalTime().toString(QStringLiteral("HH:mm")));
        QVERIFY(!tile->isBusy());

        // `apply(0)` turns do-not-disturb off; the subtitle returns to its idle text, and
        // `applied` has fired once for each of the two applies.
        test::await(tile->apply(0));
        QCOMPARE(tile->subtitle(), QStringLiteral("一定時間 push を 止めて 集中 / 休憩"));
        QCOMPARE(applied.count(), 2);
    }

    void versionLine() {
        auto screen = openScreen();
        const AppConfig& config = m_session.container().config();
        QVERIFY(screen->versionText().startsWith(QStringLiteral("ヴェルミオ")));
        // The version is checked only when the config carries one; it must then appear after a
        // "v".
        if (!config.version.isEmpty())
            QVERIFY(screen->versionText().contains(QStringLiteral("v") + config.version));
    }
};

QTEST_MAIN(TestNotificationSettingsScreen)
#include "test_notification_settings_screen.moc"
