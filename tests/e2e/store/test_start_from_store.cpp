// A start with a stored session draws the home shell and the sidebar from the local store
// before the server answers: with the server slow, the rows show at once and then settle to
// the server's values (an unread pill the store had wrong takes the server's count) without
// the rows going away; with the server down, the sidebar still comes and the session stays.
#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "providers/tenant_data_providers.h"
#include "services/auth/token_storage.h"
#include "services/store/local_store.h"
#include "signed_in_session.h"
#include "signed_in_window.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"
#include "widgets/unread_badge.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr qint64 wrongUnread = 42;

// The program started again on the same machine: same keyring, same store folder.
struct NextStart {
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    NextStart(const AppConfig& config, const QString& stores)
        : container(std::make_unique<ProviderContainer>(config)) {
        container->overrideWith(localStoreProvider, [stores](ProviderContainer&) {
            return std::make_unique<LocalStore>(stores);
        });
        test::SignedInWindow::mount(*container, window.get());
        window->resize(1100, 700);
        window->show();
    }
    ~NextStart() {
        window.reset(); // the screens go before the services they watch
        container.reset();
    }

    QWidget* row(qint64 roomId) {
        return test::shownChild<QWidget>(*window, QStringLiteral("roomRow-%1").arg(roomId));
    }
};

} // namespace

class TestStartFromStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_stores;
    test::SignedInSession m_session{
        {.realtime = false,
         .serverArguments = {QStringLiteral("--fault-control")},
         .overrides = [this](ProviderContainer& container) {
             container.overrideWith(localStoreProvider, [this](ProviderContainer&) {
                 return std::make_unique<LocalStore>(m_stores.path());
             });
         }}};
    qint64 m_general = 0;

    bool fault(const QString& command) {
        const QString line = QStringLiteral("fault switched: ") + command;
        const int before = int(m_session.server().log().count(line));
        m_session.server().process().write((command + QLatin1Char('\n')).toUtf8());
        return test::waitUntil([&] { return m_session.server().log().count(line) > before; }, 5s);
    }

    static bool showsUnread(QWidget* row, qint64 count) {
        return row && row->accessibleName().contains(UnreadBadge::spokenText(count));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        auto& container = m_session.container();
        test::await(container.read(tokenStorageProvider).writeTenant(m_session.tenant()));
        // The lists as a first run keeps them, one pill made wrong so its settling shows.
        test::await(container.future(roomsProvider), 15s);
        m_general = m_session.roomNamed(QStringLiteral("全体"));
        QVERIFY(m_general > 0);
        auto& store = container.read(localStoreProvider);
        const StoreKey key{m_session.selfId(), m_session.tenant()};
        auto rooms = store.list(key, LocalStore::List::Rooms);
        QVERIFY(rooms && !rooms->isEmpty());
        bool found = false;
        for (Room& room : *rooms) {
            if (room.id == m_general) {
                QVERIFY(room.unreadCount != wrongUnread);
                room.unreadCount = wrongUnread;
                found = true;
            }
        }
        QVERIFY(found);
        store.saveList(key, LocalStore::List::Rooms, *rooms);
    }
    void cleanupTestCase() { m_session.stop(); }

    void aSlowServerFindsTheSidebarDrawnFromTheStore() {
        QVERIFY(fault(QStringLiteral("http-delay 3000")));
        QElapsedTimer sinceStart;
        sinceStart.start();
        NextStart next(m_session.server().clientConfig(), m_stores.path());
        QVERIFY(test::waitUntil([&] { return next.row(m_general) != nullptr; }, 2500ms));
        QVERIFY2(sinceStart.elapsed() < 2500, "the rows waited for the server");
        QVERIFY(showsUnread(next.row(m_general), wrongUnread));

        // The answers then settle the pill; the row never leaves meanwhile.
        bool rowLost = false;
        QVERIFY(test::waitUntil(
            [&] {
                QWidget* row = next.row(m_general);
                rowLost = rowLost || !row;
                return row && !showsUnread(row, wrongUnread);
            },
            15s));
        QVERIFY(!rowLost);
        QVERIFY(fault(QStringLiteral("http-delay 0")));
        QVERIFY(next.container->read(authStateProvider).snapshot().isSignedIn());
    }

    void aServerThatIsDownStillReachesTheSidebar() {
        const AppConfig config = m_session.server().clientConfig();
        m_session.server().stop();
        NextStart next(config, m_stores.path());
        QVERIFY(test::waitUntil([&] { return next.row(m_general) != nullptr; }, 5s));
        // The account answer cannot come: the stored session and what it shows stay.
        QVERIFY(test::waitUntil(
            [&] {
                auto watched = next.container->watch(roomsProvider);
                return !watched.value().isLoading();
            },
            15s));
        QVERIFY(next.container->read(authStateProvider).snapshot().isSignedIn());
        QVERIFY(next.row(m_general));
        const auto token = test::await(next.container->read(tokenStorageProvider).readToken());
        QVERIFY(token && !token->isEmpty());
    }
};

QTEST_MAIN(TestStartFromStore)
#include "test_start_from_store.moc"
