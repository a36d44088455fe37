// Shells, router view and tenant rows on real widgets offscreen.
#include "routing/app_router.h"
#include "routing/router_view.h"
#include "screens/tenant_select/tenant_tile.h"
#include "shell/adaptive_home_shell.h"
#include "shell/connection_line.h"
#include "wait.h"
#include "widgets/tenant_logo.h"
#include "widgets/toast.h"
#include "widgets/unread_badge.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;

namespace {

// A shell that only counts how often it is made and shows its page.
class CountingShell : public ShellFrame {
public:
    // Each construction bumps the caller's counter, so a test can tell how many shells were built;
    // the counter must outlive the shell.
    CountingShell(int& made, QWidget* parent)
        : ShellFrame(parent) {
        setObjectName(QStringLiteral("HomeShell")); // as the real shell names itself
        ++made;
    }
    // Reparenting the page into the shell lets a test check where the page lives; a null page is
    // ignored.
    void setPage(QWidget* page) override {
        if (page)
            page->setParent(this);
    }
};

// Only the unread count and the role vary; the code and name are fixed.
Tenant tenant(qint64 unread, const QString& role) {
    Tenant t;
    t.code = QStringLiteral("acme");
    t.name = QStringLiteral("Acme");
    t.role = role;
    t.unreadCount = unread;
    return t;
}

} // namespace

class TestFrameWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void adaptiveShellSwitchesAt800() {
        int desktops = 0;
        int narrows = 0;
        QWidget window;
        window.resize(1000, 700);
        // The first factory builds the wide shell and the second the narrow one. Both count into
        // the test's locals, which outlive the window.
        auto* shell = new AdaptiveHomeShell(
            [&](QWidget* p) -> ShellFrame* { return new CountingShell(desktops, p); },
            [&](QWidget* p) -> ShellFrame* { return new CountingShell(narrows, p); }, &window);
        auto* page = new QLabel(QStringLiteral("page"));
        shell->setPage(page);
        shell->resize(1000, 700);
        window.show(); // hidden widgets get their resize events only when shown
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(shell->isDesktop());

        // Each side of the 800 threshold builds a new shell. 1000 is wide, 799 narrow, then 800
        // wide again: two wide shells and one narrow. The same label moves into whichever shell is
        // current.
        shell->resize(799, 700);
        QVERIFY(!shell->isDesktop());
        QCOMPARE(page->parentWidget(), shell->currentShell()); // the page moved along
        shell->resize(800, 700);                               // exactly 800 is wide
        QVERIFY(shell->isDesktop());
        QCOMPARE(desktops, 2);
        QCOMPARE(narrows, 1);
        QCOMPARE(page->text(), QStringLiteral("page"));
    }

    void routerViewKeepsShellAndRebuildsPageByKey() {
        SessionView session{false, true, true, true};
        // The router calls this lambda for the session each time, so assigning to session later
        // changes where it sends the following locations.
        AppRouter router([&session] { return session; });
        int shells = 0;
        int pages = 0;
        RouterView::Factory factory;
        // Each page is a label named "inner" inside the shell and "top" otherwise, so the tests
        // can tell the two apart.
        factory.page = [&](const RouteMatch& match, QWidget* parent) -> QWidget* {
            ++pages;
            auto* label = new QLabel(match.pageKey(), parent);
            label->setObjectName(match.inShell() ? QStringLiteral("inner") : QStringLiteral("top"));
            return label;
        };
        factory.shell = [&](QWidget* parent) -> ShellFrame* {
            return new CountingShell(shells, parent);
        };
        RouterView view(&router, factory);
        // The three in-shell locations share one shell but build three pages; going to the current
        // location again builds nothing.
        router.go(QStringLiteral("/rooms/1"));
        router.go(QStringLiteral("/rooms/2"));
        router.go(QStringLiteral("/search"));
        QCOMPARE(shells, 1);
        QCOMPARE(pages, 3);
        router.go(QStringLiteral("/search")); // same location: nothing rebuilt
        QCOMPARE(pages, 3);
        // Leaving the shell drops it, so the unknown room that follows builds a second shell.
        router.go(QStringLiteral("/tenants")); // leaves the shell
        QCOMPARE(view.currentScreen()->objectName(), QStringLiteral("top"));
        router.go(QStringLiteral("/rooms/zz"));
        QCOMPARE(view.currentScreen()->objectName(), QStringLiteral("HomeShell"));
        QCOMPARE(shells, 2);
        // The error sits inside the shell; its way home opens the rooms there.
        QCOMPARE(view.currentPage()->objectName(), QStringLiteral("routeErrorScreen"));
        // The error's home button goes to /rooms inside the existing shell, so the count stays at
        // two.
        view.currentPage()
            ->findChild<QPushButton*>(QStringLiteral("routeErrorHomeButton"))
            ->click();
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
        QCOMPARE(shells, 2);

        session = SessionView{false, false, false, false};
        router.go(QStringLiteral("/login"));
        // The session changes after /login, so the unknown location that follows is judged with
        // loading set.
        session.loading = true; // outside the shell the error stands alone
        router.go(QStringLiteral("/zz"));
        QCOMPARE(view.currentScreen()->objectName(), QStringLiteral("routeErrorScreen"));
    }

    // Unread counts up to 99 are shown as they are, 100 and more as "99+". A count of 0 shows no
    // badge, so the lookup finds none and an empty string is compared. An empty role falls back to
    // the member label.
    void tenantTileShowsBadgeAndRole_data() {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("label");
        QTest::newRow("99") << qint64(99) << "owner"
                            << "99"
                            << "オーナー";
        QTest::newRow("100") << qint64(100) << "admin"
                             << "99+"
                             << "管理者";
        QTest::newRow("none") << qint64(0) << ""
                              << ""
                              << "メンバー";
    }

    void tenantTileShowsBadgeAndRole() {
        QFETCH(qint64, unread);
        QFETCH(QString, role);
        QFETCH(QString, badge);
        QFETCH(QString, label);
        TenantTile tile(tenant(unread, role), QStringLiteral(".velmio.test"));
        auto* shownBadge = tile.findChild<UnreadBadge*>();
        QCOMPARE(shownBadge ? shownBadge->text() : QString(), badge);
        QCOMPARE(tile.findChild<QLabel*>(QStringLiteral("roleLabel"))->text(), label);
        QSignalSpy chosen(&tile, &TenantTile::chosen);
        // A click anywhere on the tile emits chosen once.
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
    }

    void tenantLogoFallsBackToBuildingMark() {
        // The file URL points nowhere, so the logo draws its own 40×40 mark instead of a picture.
        TenantLogo logo(QStringLiteral("file:///nowhere.png"), 40);
        QVERIFY(!logo.showsPicture());
        // The drawn mark: a full square, no text for a font to find.
        QCOMPARE(logo.pixmap().deviceIndependentSize(), QSizeF(40, 40));
        QVERIFY(logo.text().isEmpty());
    }

    // A lost connection says so after a moment (a blip shows nothing), and once back says that
    // briefly; a second loss while it says "back" starts over.
    void connectionLineSpeaksOfLossAndReturn() {
        // The 50 ms grace and 50 ms "back" times keep the waits short.
        ConnectionLine line(nullptr, {.graceMs = 50, .backShownMs = 50});
        // A loss and a return within the grace show nothing and leave no timer running.
        line.setConnected(false);
        line.setConnected(true); // a blip: nothing shown, nothing pending
        QVERIFY(!line.isVisible());
        QVERIFY(!line.isWaitingToSay());

        // A loss starts the grace: nothing is shown yet, but a message is pending until the grace
        // ends.
        line.setConnected(false);
        QVERIFY(!line.isVisible());
        QVERIFY(line.isWaitingToSay());
        QVERIFY(test::waitUntil([&] { return line.isVisible(); }, std::chrono::seconds(2)));
        QCOMPARE(line.text(), ConnectionLine::offlineText());
        QCOMPARE(line.accessibleName(), ConnectionLine::offlineText());
        // A second loss report while already offline leaves the text as it is.
        line.setConnected(false); // still down: unchanged
        QCOMPARE(line.text(), ConnectionLine::offlineText());

        // The return is reported at once and hidden again after the "back" time.
        line.setConnected(true);
        QCOMPARE(line.text(), QStringLiteral("再接続しました"));
        QVERIFY(line.isVisible());
        QVERIFY(test::waitUntil([&] { return !line.isVisible(); }, std::chrono::seconds(2)));
    }

    // The second notice takes the first one's place, and current returns the newer one.
    void toastReplacesThePreviousNotice() {
        QWidget window;
        window.resize(900, 600);
        window.show();
        Toast::show(&window, QStringLiteral("one"));
        Toast::show(&window, QStringLiteral("並び順の保存に失敗しました"));
        QCOMPARE(Toast::current(&window)->text(), QStringLiteral("並び順の保存に失敗しました"));
    }

    // A notice with an action waits for the user: used, or dismissed, it goes; a plain one
    // goes by itself after its time.
    void toastWithAnActionWaitsForTheUser_data() {
        // The name of the button to press, and how often the action must run: once when it is
        // used, never when dismissed.
        QTest::addColumn<QString>("press"); // "toastAction" or "toastDismiss"
        QTest::addColumn<int>("runs");
        QTest::newRow("used") << "toastAction" << 1;
        QTest::newRow("dismissed") << "toastDismiss" << 0;
    }
    void toastWithAnActionWaitsForTheUser() {
        QFETCH(QString, press);
        QFETCH(int, runs);
        QWidget window;
        window.resize(900, 600);
        window.show();
        // A plain notice with a 50 ms time closes by itself; the retry waits until the window has
        // no current notice.
        QVERIFY(Toast::show(&window, QStringLiteral("plain"), std::chrono::milliseconds(50))
                    ->closesByItself());
        QTRY_VERIFY(!Toast::current(&window));

        int ran = 0;
        // Given an action, the notice stays despite its 50 ms time. It shows a dismiss button, and
        // either button removes it.
        QPointer<Toast> toast =
            Toast::show(&window, QStringLiteral("保存しました"), std::chrono::milliseconds(50),
                        Toast::Action{QStringLiteral("フォルダで 表示"), [&ran] { ++ran; }});
        QVERIFY(!toast->closesByItself());
        auto* dismiss = toast->findChild<QAbstractButton*>(QStringLiteral("toastDismiss"));
        QVERIFY(dismiss && dismiss->isVisible());
        QCOMPARE(dismiss->accessibleName(), QStringLiteral("閉じる"));
        toast->findChild<QAbstractButton*>(press)->click();
        QCOMPARE(ran, runs);
        QTRY_VERIFY(toast.isNull());
    }
};

QTEST_MAIN(TestFrameWidgets)
#include "test_frame_widgets.moc"
