// The whole program in a real window, offline: the server stops while a room is open (it
// stays readable, the offline line shows, three messages written wait in the timeline); the
// program quits and starts again with the server still down (the sidebar, the room and the
// waiting messages are there from the store); the server comes back (the three arrive once,
// in order, after what another user wrote meanwhile). A store file filled with garbage is
// rebuilt without losing the session, and signing out (confirmed over the waiting messages)
// leaves no store file of the account. Screenshots are kept as test artifacts.
#include "artifacts.h"
#include "container/provider_container.h"
#include "fast_realtime_timings.h"
#include "free_port.h"
#include "message_lists.h"
#include "providers/auth_state_notifier.h"
#include "providers/outbox_providers.h"
#include "providers/realtime_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/timeline/timeline_view.h"
#include "shell/connection_line.h"
#include "signed_in_window.h"
#include "typing.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Tenant code used both in the server's URL paths and in the StoreKey that names this account's
// local store.
const QString tenant = QStringLiteral("velmio");
// Upper limit for every waitUntil in this file; a condition not met within it fails the test
// instead of hanging.
constexpr auto bound = 30s;

// One run of the program in a window of its own, over the shared store folder.
struct ProgramRun {
    // Members are destroyed in reverse order, so the window goes before the container it was shown
    // from.
    ProviderContainer container;
    QWidget window;

    ProgramRun(test::SignedInWindow& parts, const AppConfig& config)
        : container(config) {
        // Both overrides are registered before prepare and show, so the window built by show uses
        // the fast realtime timings and these outbox retry limits.
        container.overrideWith(liveSyncProvider, [](ProviderContainer& c) {
            return makeLiveSyncService(c, test::fastRealtimeTimings(), {.tenantRefresh = 1h});
        });
        container.overrideWith(outboxDeliveryProvider, [](ProviderContainer& c) {
            // The first retry comes after 300ms and later ones are capped at 1s, so once the
            // server returns the waiting messages are retried well inside bound.
            return makeOutboxDelivery(c, {.firstRetry = 300ms, .maxRetry = 1s});
        });
        parts.prepare(container);
        test::SignedInWindow::show(container, window);
    }

    ChatScreen* openRoom(qint64 roomId) { return test::SignedInWindow::openRoom(window, roomId); }

    void shoot(const QString& name) {
        // Pending events are handled first so that the grab shows the latest layout and text.
        QCoreApplication::processEvents();
        const QString path = test::artifactPath(name);
        window.grab().save(path);
        qInfo("screenshot: %s", qPrintable(path));
    }
};

// Types into the composer field and presses Return; the test depends on Return sending what was
// typed.
void write(ChatScreen& screen, const QString& text) {
    ComposerTextEdit* field = screen.composerPane()->composer()->field();
    field->setFocus();
    test::typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

class TestOfflineWindowE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;
    // Kept as a member because the restart in outageRestartAndReturn starts the server again with
    // these same options, with seedDemo turned off.
    test::DevServerFixture::Options m_options;
    // Holds the server's database for the whole test case, so a restarted server finds everything
    // the first run wrote.
    QTemporaryDir m_data;
    // One store folder shared by every ProgramRun and both test functions: the second run and the
    // damaged-store test read files left behind by earlier runs.
    QTemporaryDir m_stores;
    QString m_bob;
    qint64 m_general = 0;

    // Each run gets the server's client settings, redirected to the shared store folder.
    AppConfig config() {
        AppConfig config = m_parts.server().clientConfig();
        config.localStoreFolder = m_stores.path();
        return config;
    }

    // Lists only the *.sqlite files directly inside the store folder.
    QStringList storeFiles() const {
        return QDir(m_stores.path()).entryList({QStringLiteral("*.sqlite")}, QDir::Files);
    }

    // Reads the room through bob's own request to the server, so the counts come from the server
    // and not from the client's model.
    QList<ChatMessage> serverPage() {
        const auto reply = m_parts.server().request(
            "GET", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(m_general),
            m_bob);
        return MessagePage::fromJson(reply.json()).messages;
    }

private Q_SLOTS:
    void initTestCase() {
        // Ports are chosen once and passed as arguments, so a server restarted with m_options
        // listens on the same addresses the client config already names.
        m_options.extraArguments = {
            QStringLiteral("--port"),    QString::number(test::freePort()),
            QStringLiteral("--ws-port"), QString::number(test::freePort()),
            QStringLiteral("--db"),      m_data.filePath(QStringLiteral("velmio.sqlite"))};
        QVERIFY2(m_parts.start(m_options), qPrintable(m_parts.errorText()));
        m_bob = m_parts.server().signIn(QStringLiteral("bob@velmio.test"));
        m_general = m_parts.server().roomNamed(tenant, m_bob, QStringLiteral("全体"));
        QVERIFY(m_general > 0);
    }

    void outageRestartAndReturn() {
        const QStringList texts{QStringLiteral("地下鉄から 1"), QStringLiteral("地下鉄から 2"),
                                QStringLiteral("地下鉄から 3")};
        {
            ProgramRun run(m_parts, config());
            QVERIFY(QTest::qWaitForWindowExposed(&run.window));
            QVERIFY(test::SignedInWindow::signIn(run.window));
            ChatScreen* screen = run.openRoom(m_general);
            QVERIFY(screen);
            QVERIFY(test::waitUntil([&] { return screen->model()->isLive(); }, bound));
            // Count of loaded messages, used later to show that going offline removes nothing.
            const qsizetype readable = screen->model()->messages().size();

            m_parts.server().stop();
            auto* line = run.window.findChild<ConnectionLine*>(QStringLiteral("connectionLine"));
            QVERIFY(line);
            QVERIFY(test::waitUntil(
                [&] { return line->isVisible() && line->text() == ConnectionLine::offlineText(); },
                bound));
            for (const QString& text : texts)
                write(*screen, text);
            TimelineView* timeline = screen->timeline();
            // Waits until the third written message has a row under the key o3 in the timeline.
            QVERIFY(test::waitUntil([&] { return timeline->indexOf(QStringLiteral("o3")) >= 0; },
                                    bound));
            QCOMPARE(timeline->rowAt(timeline->indexOf(QStringLiteral("o1"))).statusLine(),
                     QStringLiteral("送信待ち"));
            // Written messages wait outside messages(), so the loaded list keeps its size while
            // offline.
            QCOMPARE(screen->model()->messages().size(), readable);
            run.shoot(QStringLiteral("offline-waiting.png"));
        } // the program quits, the server still down

        // A new run, made after the first one's block ends, over the same store folder; it does
        // not sign in, so the room comes from the kept session and store.
        ProgramRun run(m_parts, config());
        QVERIFY(QTest::qWaitForWindowExposed(&run.window));
        ChatScreen* screen = run.openRoom(m_general); // the sidebar from the store
        QVERIFY(screen);
        QVERIFY(!screen->model()->messages().isEmpty());
        // All three written messages came back from the store as still waiting.
        QCOMPARE(screen->model()->outgoing().size(), 3);
        QVERIFY(screen->timeline()->indexOf(QStringLiteral("o3")) >= 0);
        run.shoot(QStringLiteral("offline-restarted.png"));

        m_options.seedDemo = false; // the kept database has everything
        QVERIFY2(m_parts.server().start(m_options), qPrintable(m_parts.server().errorText()));
        // Bob signs in again and m_bob is replaced, because serverPage uses it afterwards.
        m_bob = m_parts.server().signIn(QStringLiteral("bob@velmio.test"));
        const auto posted = m_parts.server().request(
            "POST", QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(tenant).arg(m_general),
            m_bob, {{QStringLiteral("body"), QStringLiteral("おかえり")}});
        QCOMPARE(posted.status, 201);
        const qint64 meanwhile =
            posted.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();

        ChatRoomModel& model = *screen->model();
        QVERIFY(test::waitUntil(
            [&] {
                // Done when nothing is left waiting, bob's message is present and the last written
                // text appears exactly once.
                return model.outgoing().isEmpty() && model.contains(meanwhile) &&
                       test::countOf(model.messages(), texts.last()) == 1;
            },
            bound));
        // Collects the ids of bob's message and the three written ones, in the order the model
        // holds them.
        QList<qint64> order;
        for (const ChatMessage& message : model.messages()) {
            if (message.id == meanwhile || texts.contains(message.body.value_or(QString())))
                order << message.id;
        }
        // Four entries mean none of the three was doubled; the sort check means the model's order
        // agrees with the ids the server gave.
        QCOMPARE(order.size(), 4);
        QVERIFY(std::is_sorted(order.cbegin(), order.cend()));
        for (const QString& text : texts)
            QCOMPARE(test::countOf(serverPage(), text), 1);
        run.shoot(QStringLiteral("offline-back.png"));
    }

    void aDamagedStoreIsRebuiltAndSignOutLeavesNothing() {
        // Depends on the previous test having left store files in the shared folder.
        QVERIFY(!storeFiles().isEmpty());
        for (const QString& name : storeFiles()) {
            QFile file(QDir(m_stores.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Every store file is overwritten with 4096 identical filler bytes, so none of them is
            // a readable database any more.
            file.write(QByteArray(4096, '\x5a'));
        }
        // No sign-in call follows: the session must survive the broken store.
        ProgramRun run(m_parts, config());
        QVERIFY(QTest::qWaitForWindowExposed(&run.window));
        // Still signed in: the room opens, and the store is written anew.
        ChatScreen* screen = run.openRoom(m_general);
        QVERIFY(screen);
        auto& session = run.container.read(authStateProvider);
        QVERIFY(session.snapshot().isSignedIn());
        const StoreKey key{session.snapshot().user->id, tenant};
        auto& store = run.container.read(localStoreProvider);
        // The rooms list becomes readable from the store again once it has been rebuilt.
        QVERIFY(test::waitUntil(
            [&] { return store.list(key, LocalStore::List::Rooms).has_value(); }, bound));

        // Queues one message for room 999999 so that exactly one message is waiting when signing
        // out.
        run.container.read(outboxProvider)
            .add(key, 999999, QStringLiteral("届かない部屋へ"), std::nullopt);
        QWidget* logout = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (logout = test::shownChild<QWidget>(run.window, "logoutButton")); },
            bound));
        QTest::mouseClick(logout, Qt::LeftButton);
        ConfirmDialog* ask = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (ask = run.window.findChild<ConfirmDialog*>()) && ask->isVisible(); },
            bound));
        // The confirm dialog must mention the single waiting message.
        QVERIFY(ask->text().contains(QStringLiteral("1 件")));
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !session.snapshot().isSignedIn(); }, bound));
        // Store files of this account begin with its id and a dash; the wait ends once no such
        // file is left.
        const QString prefix = QString::number(key.accountId) + QLatin1Char('-');
        QVERIFY(test::waitUntil(
            [&] {
                const QStringList files = storeFiles();
                return std::none_of(files.cbegin(), files.cend(),
                                    [&](const QString& f) { return f.startsWith(prefix); });
            },
            bound));
    }
};

// QtTest runs the private slots in the order they are declared, which the second test depends on.
QTEST_MAIN(TestOfflineWindowE2e)
#include "test_offline_window_e2e.moc"
