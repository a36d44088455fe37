// The rooms list, room creation, the start-DM picker and the narrow shell on real widgets
// offscreen, against a scripted server that records every request.
#include "container/provider_container.h"
#include "keyring_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/dms/start_dm_sheet.h"
#include "screens/room_create/room_create_screen.h"
#include "screens/room_create/user_search.h"
#include "screens/rooms/conversation_list_page.h"
#include "screens/rooms/rooms_screen.h"
#include "scripted_http_server.h"
#include "services/api/api_client.h"
#include "shell/adaptive_home_shell.h"
#include "shell/home_shell.h"
#include "shell/narrow_tab_bar.h"
#include "shell/narrow_top_bar.h"
#include "shell/sidebar/sidebar.h"
#include "wait.h"
#include "widgets/elided_label.h"
#include "widgets/pressable_row.h"
#include "widgets/toast.h"
#include "widgets/unread_badge.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The current tenant code; it appears in request paths such as
// /api/mobile/acme/tenant-users/search.
const QString tenant = QStringLiteral("acme");

// The lists the overridden list entries give.
QList<Room> g_rooms;
// Each test sets these lists before building its screens; the overridden providers return copies
// of them at load time.
QList<Room> g_dms;

// The email is the lowercased name at velmio.test, which is the subtitle the start-DM test expects
// for user 2.
QJsonObject user(qint64 id, const QString& name) {
    return {{"id", id}, {"name", name}, {"email", name.toLower() + "@velmio.test"}};
}

// A search answer of the form {"users": [...]}, in the given order.
test::ScriptedResponse users(const QList<QJsonObject>& list) {
    QJsonArray array;
    for (const auto& u : list)
        array.append(u);
    // The entries stay as given, so a user with id 0 can be sent to the screen to check that it
    // gets dropped.
    return test::ScriptedResponse::json({{"users", array}});
}

// A create or start answer with the given id and type; the screens then route to /rooms/<id>.
test::ScriptedResponse roomAnswer(qint64 id, const QString& type) {
    return test::ScriptedResponse::json(
        {{"room",
          QJsonObject{{"id", id}, {"type", type}, {"name", "r"}, {"members", QJsonArray{}}}}});
}

// With `secondsAgo` empty, `lastMessageAt` stays unset; the list then shows no time label for that
// room.
Room listed(qint64 id, const QString& type, qint64 unread, std::optional<qint64> secondsAgo) {
    Room room;
    room.id = id;
    room.type = type;
    room.name = QStringLiteral("room %1").arg(id);
    room.unreadCount = unread;
    // Times are set relative to now, so labels such as "今" for 59 seconds hold whenever the test
    // runs.
    if (secondsAgo)
        room.lastMessageAt = QDateTime::currentDateTime().addSecs(-*secondsAgo);
    return room;
}

// Finds a descendant by `objectName`, or null when none has that name.
template <typename T> T* child(QWidget* parent, const QString& name) {
    return parent->findChild<T*>(name);
}

// A shell that only shows its page.
class PlainShell : public ShellFrame {
public:
    using ShellFrame::ShellFrame;
    // Only reparents the page, with no layout or chrome, so just the adaptive shell's choice is
    // under test.
    void setPage(QWidget* page) override {
        if (page)
            page->setParent(this);
    }
};

} // namespace

// The test functions run in order and share one container, server and router; later ones depend on
// what earlier ones left, such as the sign-out in `startDmPicker`.
class TestRoomsScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    // Answers queued responses in order and records every request; tests count requests from a
    // starting number to see how many went out.
    test::ScriptedHttpServer m_server;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AppRouter> m_router;

    qsizetype requests() const { return m_server.requests().size(); }

private Q_SLOTS:
    void initTestCase() {
        // Nothing answers for a secure store: nothing is restored, nothing is kept.
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        QVERIFY(m_server.listen());
        AppConfig config;
        config.apiBaseUrl = m_server.baseUrl();
        m_container = std::make_unique<ProviderContainer>(config);
        // A fixed token lets requests carry credentials without signing in.
        m_container->overrideWith(apiClientProvider, [](ProviderContainer& c) {
            auto client = std::make_unique<ApiClient>(c.config(), nullptr);
            client->setTokenOverride(QStringLiteral("token"));
            return client;
        });
        // The lists come from the globals above, not the server, so list tests queue no responses
        // for them.
        m_container->overrideWith(roomsProvider,
                                  [](Ref) -> QCoro::Task<QList<Room>> { co_return g_rooms; });
        m_container->overrideWith(dmListProvider,
                                  [](Ref) -> QCoro::Task<QList<Room>> { co_return g_dms; });
        m_container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        auto& session = m_container->read(authStateProvider);
        // With the empty bus, restoring finds nothing; the wait lets it end before any screen is
        // built.
        QVERIFY(test::waitUntil([&] { return !session.state().isLoading(); }));
        m_router = std::make_unique<AppRouter>([] { return SessionView{false, true, true, true}; });
    }

    void roomsListShowsGroupsWithTimeLabels() {
        // Only the "group" rooms, ids 1, 3, 5 and 6, are listed, in that order; direct and
        // group_dm rooms are left out of this list.
        g_rooms = {listed(1, "group", 0, 59),        listed(2, "direct", 0, 10),
                   listed(3, "group", 100, 3600),    listed(4, "group_dm", 0, 10),
                   listed(5, "group", 0, 7 * 86400), listed(6, "group", 0, std::nullopt)};
        RoomsScreen screen(*m_container, m_router.get());
        screen.resize(600, 700);
        screen.show();
        QVERIFY(!screen.showsWelcome());
        QVERIFY(test::waitUntil([&] { return screen.page()->rows().size() == 4; }));
        QStringList times;
        for (auto* row : screen.page()->rows()) {
            auto* time = child<QLabel>(row, "rowTime");
            // A row without a "rowTime" label counts as "-", which room 6, having no last message,
            // must give.
            times << (time ? time->text() : QStringLiteral("-"));
        }
        const QString weekAgo =
            QDateTime::currentDateTime().addSecs(-7 * 86400).toString(QStringLiteral("M/d"));
        // 59 seconds gives "今", 3600 gives "1時間", seven days gives the date as M/d, and no time
        // gives no label.
        QCOMPARE(times, (QStringList{"今", "1時間", weekAgo, "-"}));
        // The second row is room 3, whose 100 unread messages show as "99+".
        auto* badge = screen.page()->rows().at(1)->findChild<UnreadBadge*>();
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("99+"));

        // Pressing a row opens its room; the add button the creation screen.
        QTest::keyClick(screen.page()->rows().at(2), Qt::Key_Return);
        QCOMPARE(m_router->location(), QStringLiteral("/rooms/5"));
        child<QToolButton>(screen.page(), "addButton")->click();
        QCOMPARE(m_router->location(), QStringLiteral("/rooms/new"));

        // In a wide window the sidebar lists the rooms: the welcome pane stands here.
        screen.resize(800, 700);
        // At 800 pixels the screen shows the welcome pane instead of the list it showed at 600.
        QVERIFY(screen.showsWelcome());
    }

    void narrowSwitchKeepsTheListInAWideWindow() {
        g_rooms = {listed(1, "group", 0, 59)};
        QWidget window;
        window.resize(1000, 700);
        auto* shell = new AdaptiveHomeShell(
            [](QWidget* p) -> ShellFrame* { return new PlainShell(p); },
            [](QWidget* p) -> ShellFrame* { return new PlainShell(p); }, &window, true);
        auto* screen = new RoomsScreen(*m_container, m_router.get(), shell);
        shell->setPage(screen);
        shell->resize(1000, 700);
        window.show();
        // The window is 1000 pixels wide, yet the shell must report that it is not desktop, and
        // the rooms screen inside it keeps its list instead of the welcome pane.
        QVERIFY(!shell->isDesktop());
        QVERIFY(!screen->showsWelcome());
    }

    void roomsListEmptyState() {
        // Only a direct room, so there are no group rows and the empty state shows.
        g_rooms = {listed(2, "direct", 0, 10)};
        RoomsScreen screen(*m_container, m_router.get());
        screen.resize(600, 700);
        screen.show();
        auto* empty = child<QPushButton>(&screen, "emptyAction");
        // The list loads asynchronously, so the empty action is waited for.
        QVERIFY(test::waitUntil([&] { return empty->isVisible(); }));
        QCOMPARE(child<QLabel>(&screen, "emptyText")->text(),
                 QStringLiteral("グループチャットがありません"));
        empty->click();
        QCOMPARE(m_router->location(), QStringLiteral("/rooms/new"));
    }

    void memberSearchWaitsForTypingPause() {
        const qsizetype before = requests();
        // A user whose id cannot be read is not offered.
        m_server.enqueue(users({user(1, "Aoi"), user(0, "Nobody"), user(2, "Ben")}));
        // The second queued answer serves the typed search.
        m_server.enqueue(users({user(2, "Ben")}));
        RoomCreateScreen screen(*m_container, m_router.get());
        screen.show();
        // The opening search: the empty query, without include_self.
        QVERIFY(test::waitUntil([&] { return screen.candidates().size() == 2; }));
        QCOMPARE(screen.candidates().at(1).id, qint64(2));
        QCOMPARE(requests(), before + 1);
        const auto first = m_server.last();
        QCOMPARE(first.path, QStringLiteral("/api/mobile/acme/tenant-users/search"));
        QCOMPARE(first.query.queryItemValue("q"), QString());
        // Unlike the start-DM picker, this search sends no include_self.
        QVERIFY(!first.query.hasQueryItem("include_self"));

        auto* field = child<QLineEdit>(&screen, "memberSearch");
        // Four keystrokes typed quickly; the screen waits for the pause before it searches.
        QTest::keyClicks(field, QStringLiteral("ben "));
        QVERIFY(test::waitUntil([&] { return screen.candidates().size() == 1; }));
        // One search for four keystrokes, with the text as typed.
        QCOMPARE(requests(), before + 2);
        // The trailing space reaches the query untrimmed.
        QCOMPARE(m_server.last().query.queryItemValue("q"), QStringLiteral("ben "));
    }

    void selectionSurvivesNewSearchAndIsSent() {
        const qsizetype before = requests();
        m_server.enqueue(users({user(1, "Aoi"), user(2, "Ben")}));
        // The first answer serves the opening search, the second the search for "b".
        m_server.enqueue(users({user(2, "Ben"), user(3, "Chie")}));
        RoomCreateScreen screen(*m_container, m_router.get());
        screen.show();
        QVERIFY(test::waitUntil([&] { return screen.candidates().size() == 2; }));
        // Each candidate row is named "candidate-<id>"; checking id 1 adds both a selection and a
        // chip.
        child<QCheckBox>(child<QWidget>(&screen, "candidate-1"), "candidateCheck")->click();
        QCOMPARE(screen.selectedIds(), (QList<qint64>{1}));
        QCOMPARE(screen.chipIds(), (QList<qint64>{1}));

        // `setText` starts the same delayed search as typing does.
        child<QLineEdit>(&screen, "memberSearch")->setText(QStringLiteral("b"));
        QVERIFY(test::waitUntil([&] {
            return screen.candidates().size() == 2 && screen.candidates().first().id == 2;
        }));
        // Aoi is no longer listed, so no chip, but still chosen.
        QVERIFY(screen.chipIds().isEmpty());
        // The selection is kept by id across result lists, while chips are shown only for listed
        // candidates.
        QCOMPARE(screen.selectedIds(), (QList<qint64>{1}));
        child<QCheckBox>(child<QWidget>(&screen, "candidate-3"), "candidateCheck")->click();
        QCOMPARE(screen.chipIds(), (QList<qint64>{3}));

        // Blank names keep both create buttons off.
        auto* name = child<QLineEdit>(&screen, "nameField");
        auto* header = child<QPushButton>(&screen, "headerCreate");
        auto* footer = child<QPushButton>(&screen, "footerCreate");
        name->setText(QStringLiteral("   "));
        QVERIFY(!header->isEnabled() && !footer->isEnabled());
        // Surrounding blanks are trimmed, both to enable the buttons and in the sent name, "開発".
        name->setText(QStringLiteral("  開発 "));
        QVERIFY(header->isEnabled() && footer->isEnabled());

        // A failure keeps what was entered and lets the user try again.
        m_server.enqueue(test::ScriptedResponse::json({{"message", "no room for you"}}, 422));
        footer->click();
        QVERIFY(test::waitUntil([&] { return !screen.errorText().isEmpty(); }));
        QVERIFY2(screen.errorText().startsWith(QStringLiteral("作成に失敗しました: ")),
                 qPrintable(screen.errorText()));
        // Both buttons are enabled again after the failure, so the user can retry.
        QVERIFY(footer->isEnabled() && header->isEnabled());
        const QJsonObject body = m_server.last().json();
        QCOMPARE(body.value("name").toString(), QStringLiteral("開発"));
        // Members go out in the order chosen, 1 then 3, including id 1, which is no longer listed.
        QCOMPARE(body.value("member_user_ids").toArray(), (QJsonArray{1, 3}));
        // With no description entered, the field is left out of the request body.
        QVERIFY(!body.contains("description"));

        m_server.enqueue(roomAnswer(77, "group"));
        header->click();
        QVERIFY(
            test::waitUntil([&] { return m_router->location() == QStringLiteral("/rooms/77"); }));
        // Four requests went out: two searches, the failed create and the one that succeeded.
        QCOMPARE(requests(), before + 4);
    }

    void createWithoutMembersSendsEmptyList() {
        const qsizetype before = requests();
        m_server.enqueue(users({}));
        RoomCreateScreen screen(*m_container, m_router.get());
        // The screen is never shown, yet it still starts its opening search.
        child<QLineEdit>(&screen, "nameField")->setText(QStringLiteral("ひとり"));
        QVERIFY(test::waitUntil([&] { return requests() == before + 1; })); // the opening search
        m_server.enqueue(roomAnswer(78, "group"));
        child<QPushButton>(&screen, "footerCreate")->click();
        QVERIFY(
            test::waitUntil([&] { return m_router->location() == QStringLiteral("/rooms/78"); }));
        // With no members chosen, member_user_ids is sent as an empty array rather than left out.
        QCOMPARE(m_server.last().json().value("member_user_ids").toArray(), QJsonArray{});
    }

    // Closing the creation screen goes back where the user came from.
    void closeGoesBack() {
        const qsizetype before = requests();
        m_server.enqueue(users({}));
        m_router->go(QStringLiteral("/search"));
        // The history is /search then /rooms/new, so closing returns to /search.
        m_router->go(QStringLiteral("/rooms/new"));
        RoomCreateScreen screen(*m_container, m_router.get());
        screen.show();
        QVERIFY(test::waitUntil([&] { return requests() == before + 1; })); // its search
        child<QToolButton>(&screen, "closeButton")->click();
        QCOMPARE(m_router->location(), QStringLiteral("/search"));
    }

    void startDmPicker() {
        AppUser me;
        me.id = 1;
        me.name = QStringLiteral("Aoi");
        auto& session = m_container->read(authStateProvider);
        // Signed in as user 1, so the picker marks that user's row as self.
        session.setLoggedIn(me, {});

        QWidget wide;
        wide.resize(1000, 700);
        wide.show();
        m_server.enqueue(users({user(1, "Aoi"), user(2, "Ben")}));
        // `QPointer` because the sheet goes away after a successful start; the later checks need
        // to see it become null.
        QPointer<StartDmSheet> sheet = StartDmSheet::show(*m_container, m_router.get(), &wide);
        QVERIFY(!sheet->isBottomSheet());
        // In a 1000-pixel parent it is not a bottom sheet and stays within `maxWidth` and
        // `maxHeight`.
        QVERIFY(sheet->width() <= StartDmSheet::maxWidth &&
                sheet->height() <= StartDmSheet::maxHeight);
        QVERIFY(test::waitUntil([&] { return sheet->rows().size() == 2; }));
        // The picker asks for include_self=1, so the user's own row comes first with the self tag.
        QCOMPARE(m_server.last().query.queryItemValue("include_self"), QStringLiteral("1"));
        auto* self = sheet->rows().at(0);
        QVERIFY(child<QLabel>(self, "selfTag"));
        QCOMPARE(child<ElidedLabel>(self, "userSubtitle")->fullText(),
                 QStringLiteral("自分宛メモ ( 下書き / 自分専用 )"));
        auto* ben = sheet->rows().at(1);
        QVERIFY(!child<QLabel>(ben, "selfTag"));
        QCOMPARE(child<ElidedLabel>(ben, "userSubtitle")->fullText(),
                 QStringLiteral("ben@velmio.test"));

        // A failed start says so over the picker, which stays open.
        m_server.enqueue(test::ScriptedResponse::json({{"message", "nope"}}, 500));
        ben->click();
        // The failure toast belongs to the sheet's window and lies inside it; the parent window
        // gets none.
        QVERIFY(test::waitUntil([&] { return Toast::current(sheet) != nullptr; }));
        Toast* failure = Toast::current(sheet);
        QVERIFY(failure->text().startsWith(QStringLiteral("DM開始に失敗しました: ")));
        QCOMPARE(failure->window(), sheet.data());
        QVERIFY(failure->isVisible() && sheet->rect().contains(failure->geometry()));
        QVERIFY(!Toast::current(&wide));
        QVERIFY(sheet && sheet->isVisible());

        m_server.enqueue(roomAnswer(55, "direct"));
        ben->click();
        QVERIFY(
            test::waitUntil([&] { return m_router->location() == QStringLiteral("/rooms/55"); }));
        // The successful start sends user_id 2, routes to the new room, and then the sheet closes.
        QCOMPARE(m_server.last().json().value("user_id").toInteger(), qint64(2));
        QVERIFY(test::waitUntil([&] { return sheet.isNull(); }));

        // Below 800 pixels it is a sheet at the bottom of the window.
        QWidget narrow;
        narrow.resize(600, 700);
        narrow.show();
        const qsizetype before = requests();
        m_server.enqueue(users({}));
        QPointer<StartDmSheet> bottom = StartDmSheet::show(*m_container, m_router.get(), &narrow);
        QVERIFY(bottom->isBottomSheet());
        // The bottom sheet takes the parent's full width.
        QCOMPARE(bottom->width(), narrow.width());
        QVERIFY(test::waitUntil([&] { return requests() == before + 1; })); // its search
        bottom->close();
        // Signs out, which also clears the tenant choice; the next tests set it again.
        session.clear();
    }

    void sidebarPlusOpensThePicker() {
        // Signing out in the test before cleared the tenant choice.
        m_container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        QWidget window;
        window.resize(1000, 700);
        auto* sidebar = new Sidebar(*m_container, m_router.get(), &window);
        window.show();
        const qsizetype before = requests();
        m_server.enqueue(users({}));
        // The plus in the DM header opens the picker as a child of this 1000-pixel window, so it
        // is not a bottom sheet.
        child<QToolButton>(sidebar, "dmHeaderPlus")->click();
        auto* sheet = window.findChild<StartDmSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!sheet->isBottomSheet());
        QVERIFY(test::waitUntil([&] { return requests() == before + 1; })); // its search
        sheet->close();
    }

    void narrowShellFollowsTheLocation() {
        // The unread counts, 4 for the room and 2 for the DM, feed the Chat and Dm tab badges.
        g_rooms = {listed(1, "group", 4, 10)};
        g_dms = {listed(9, "direct", 2, 10)};
        // Signing out in the test before cleared the tenant choice.
        m_container->set(currentTenantCodeProvider, std::optional<QString>(tenant));
        m_router->go(QStringLiteral("/rooms/new"));
        HomeShell shell(*m_container, m_router.get());
        shell.resize(600, 800);
        shell.show();
        NarrowTopBar* bar = shell.topBar();
        QVERIFY(bar->isVisible());
        // On /rooms/new the narrow top bar shows a back button.
        QVERIFY(bar->backButton()->isVisible());
        auto* groupBadge = shell.tabBar()->badge(narrow::Tab::Chat);
        QVERIFY(
            test::waitUntil([&] { return groupBadge->isVisible() && groupBadge->count() == 4; }));
        QCOMPARE(shell.tabBar()->badge(narrow::Tab::Dm)->count(), qint64(2));

        // Back from the creation screen, with no history, goes to its parent.
        bar->backButton()->click();
        QCOMPARE(m_router->location(), QStringLiteral("/rooms"));
        // On /rooms there is nothing to go back to, so the back button hides.
        QVERIFY(!bar->backButton()->isVisible());

        // A group DM belongs under the DM tab while it is open; a room has no top bar.
        m_server.enqueue(roomAnswer(12, "group_dm"));
        m_router->go(QStringLiteral("/rooms/12"));
        QVERIFY(!bar->isVisible());
        // The room's type becomes known only when the server answers, so the Dm tab's selection is
        // waited for.
        QVERIFY(test::waitUntil([&] { return shell.tabBar()->selected() == narrow::Tab::Dm; }));
        QVERIFY(shell.tabBar()->button(narrow::Tab::Dm)->isChecked());

        // Every control is named for a screen reader.
        for (auto* button : shell.findChildren<QAbstractButton*>())
            QVERIFY2(!button->accessibleName().trimmed().isEmpty() || !button->text().isEmpty(),
                     qPrintable(button->objectName()));

        shell.tabBar()->button(narrow::Tab::Search)->click();
        QCOMPARE(m_router->location(), QStringLiteral("/search"));
        QCOMPARE(shell.tabBar()->selected(), narrow::Tab::Search);
        // Neither is selected now, so only the shapes could tell the chat and DM tabs apart.
        const auto iconOf = [&](narrow::Tab tab) {
            // Icons are compared as 24-pixel images.
            return shell.tabBar()->button(tab)->icon().pixmap(24).toImage();
        };
        QVERIFY(iconOf(narrow::Tab::Chat) != iconOf(narrow::Tab::Dm));
        shell.topBar()->tenantSwitch()->click();
        // The tenant switch in the top bar routes to /tenants.
        QCOMPARE(m_router->location(), QStringLiteral("/tenants"));
    }
};

QTEST_MAIN(TestRoomsScreens)
#include "test_rooms_screens.moc"
