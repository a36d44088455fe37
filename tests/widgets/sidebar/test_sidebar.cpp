// The sidebar's rules and its view, on real widgets offscreen.
#include "artifacts.h"
#include "shell/sidebar/group_list_reorderable.h"
#include "shell/sidebar/sidebar_drag_ghost.h"
#include "shell/sidebar/sidebar_link_row.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_rules.h"
#include "shell/sidebar/sidebar_tenant_tile.h"
#include "shell/sidebar/sidebar_view.h"
#include "widgets/elided_label.h"
#include "widgets/unread_badge.h"

#include "wait.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Builds a group room whose name comes from its id ("room 7" for 7). By default it is read, not a
// favourite, and has notify level "all". A favourite gets favoritedAt set to the current UTC time,
// and the view tests expect such a room in the favourites list rather than the others.
Room group(qint64 id, qint64 unread = 0, bool favourite = false, QString notify = "all") {
    Room room;
    room.id = id;
    room.type = QStringLiteral("group");
    room.name = QStringLiteral("room %1").arg(id);
    room.unreadCount = unread;
    room.notifyLevel = notify;
    if (favourite)
        room.favoritedAt = QDateTime::currentDateTimeUtc();
    return room;
}

// The tenant's name is its code upper-cased ("acme" gives "ACME"), so each tenant built here has a
// distinct code and name.
Tenant tenant(const QString& code, qint64 unread) {
    Tenant t;
    t.code = code;
    t.name = code.toUpper();
    t.unreadCount = unread;
    return t;
}

// Reduces rooms to their ids, keeping their order, so order checks compare plain number lists.
QList<qint64> idsOf(const QList<Room>& rooms) {
    QList<qint64> ids;
    for (const auto& r : rooms)
        ids.append(r.id);
    return ids;
}

} // namespace

class TestSidebar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentTenantFallsBackToFirst() {
        const QList<Tenant> tenants{tenant("a", 5), tenant("b", 7)};
        QCOMPARE(sidebar::currentTenant(tenants, QStringLiteral("b"))->code, QStringLiteral("b"));
        // A stored code that matches nothing shows the first tenant, and every tenant
        // counts as "other", the shown one included.
        QCOMPARE(sidebar::currentTenant(tenants, QStringLiteral("zz"))->code, QStringLiteral("a"));
        // Worked: with "zz" stored, no tenant is current, so 5 + 7 = 12; with "a" current, only
        // b's 7 counts.
        QCOMPARE(sidebar::otherTenantsUnread(tenants, QStringLiteral("zz")), 12);
        QCOMPARE(sidebar::otherTenantsUnread(tenants, QStringLiteral("a")), 7);
        // With no tenants and no stored code there is no tenant to show, and the result is empty
        // rather than a fallback.
        QVERIFY(!sidebar::currentTenant({}, std::nullopt).has_value());
    }

    void userOrderSurvivesReloadsOfTheSameRooms() {
        // Row 0 is dropped at position 3, past the last of three rows, so 1,2,3 becomes 2,3,1.
        QList<Room> shown = sidebar::reordered({group(1), group(2), group(3)}, 0, 3);
        QCOMPARE(idsOf(shown), (QList<qint64>{2, 3, 1}));
        // The server's order differs, the rooms are the same: the user's order stays,
        // with the fresh records.
        QList<Room> fresh{group(1, 4), group(2), group(3)};
        shown = sidebar::keepUserOrder(shown, fresh);
        QCOMPARE(idsOf(shown), (QList<qint64>{2, 3, 1}));
        // Room 1 is last in the user's order, yet it carries the 4 unread from the fresh list. The
        // positions come from the shown list and the values from the fresh one.
        QCOMPARE(shown.last().unreadCount, 4);
        // A room added: the server's order is taken.
        QList<Room> grown{group(1), group(2), group(3), group(4)};
        // The id sets differ (room 4 is new), so the user's 2,3,1 is dropped for the server's
        // 1,2,3,4.
        QCOMPARE(idsOf(sidebar::keepUserOrder(shown, grown)), (QList<qint64>{1, 2, 3, 4}));
    }

    void roomRowMarks_data() {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("notify");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("pill"); // empty: none
        QTest::newRow("unread") << qint64(5) << "all" << false << "5";
        // Counts above 99 are capped: 120 shows as "99+".
        QTest::newRow("many") << qint64(120) << "all" << false << "99+";
        QTest::newRow("muted") << qint64(5) << "none" << false << "";
        QTest::newRow("selected") << qint64(5) << "all" << true << "";
        QTest::newRow("read") << qint64(0) << "all" << false << "";
    }

    void roomRowMarks() {
        QFETCH(qint64, unread);
        QFETCH(QString, notify);
        QFETCH(bool, selected);
        QFETCH(QString, pill);
        // The room row is built directly, so its marks are checked without a view or a selection
        // source.
        SidebarRoomRow row(group(1, unread, false, notify), selected, {});
        auto* badge = row.findChild<UnreadBadge*>();
        // A badge must exist exactly when a pill text is expected. The muted, selected and read
        // rows must create none at all, not just an empty one.
        QCOMPARE(badge != nullptr, !pill.isEmpty());
        if (badge)
            QCOMPARE(badge->text(), pill);
        // The muted mark exists only for notify level "none", regardless of the unread count.
        QCOMPARE(row.findChild<QWidget*>(QStringLiteral("mutedMark")) != nullptr,
                 notify == QLatin1String("none"));
    }

    void viewShowsSectionsBadgesAndSelection() {
        SidebarView view;
        // Before the first setState the view has no data, so the loading row is visible.
        QVERIFY(!view.findChild<QProgressBar*>(QStringLiteral("loadingRow"))->isHidden());
        SidebarState state;
        // The location names a page inside room 15, and room 15 still counts as selected.
        state.location = QStringLiteral("/rooms/15/tasks");
        state.tenants = {tenant("a", 1), tenant("b", 40), tenant("c", 70)};
        state.tenantCode = QStringLiteral("a");
        state.rooms = QList<Room>{group(15, 3), group(16, 0, true), group(17, 2)};
        state.dms = QList<Room>{};
        view.setState(state);

        QCOMPARE(idsOf(view.favourites()->items()), (QList<qint64>{16}));
        QCOMPARE(idsOf(view.others()->items()), (QList<qint64>{15, 17}));
        // Room 15 is the first of the others and the room the location points at, so it is the
        // selected row.
        auto* selectedRow = view.others()->rows().first();
        QVERIFY(!selectedRow->showsUnreadPill()); // the selected room shows no pill
        QVERIFY(view.others()->rows().last()->showsUnreadPill());
        // Other tenants' unread is 40 + 70 = 110, which the badge caps at "99+". Tenant a's own
        // count is left out because it is current.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("otherTenantsBadge"))->text(),
                 QStringLiteral("99+"));

        // "/rooms/new" matches no room id, so nothing is selected and room 15's pill returns.
        state.location = QStringLiteral("/rooms/new");
        view.setState(state);
        QVERIFY(view.others()->rows().first()->showsUnreadPill()); // nothing highlighted
    }

    void draggingReordersOnlyItsOwnList() {
        SidebarView view;
        view.resize(260, 600);
        SidebarState state;
        state.tenantCode = QStringLiteral("a");
        // Room 9 is a favourite, so it sits in its own list and must be untouched by a drag among
        // the others.
        state.rooms = QList<Room>{group(1), group(2), group(3), group(9, 0, true)};
        view.setState(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy reorder(&view, &SidebarView::reorderRequested);

        // Drag room 1's handle below room 3.
        auto rows = view.others()->rows();
        // Dragging starts from the row's handle, so the press and moves go to that child rather
        // than to the row.
        auto* handle = rows.first()->findChild<QWidget*>(QStringLiteral("dragHandle"));
        QVERIFY(handle);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
        // Lifted: the row grows a little and follows the pointer; a line shows the drop place.
        SidebarDragGhost* ghost = view.others()->dragGhost();
        QVERIFY(ghost);
        // The lift is animated, so the test waits up to 2 s for the ghost's scale to reach
        // liftedScale instead of reading it at once.
        QVERIFY(test::waitUntil(
            [&] { return qFuzzyCompare(ghost->scale(), SidebarDragGhost::liftedScale); }, 2s));
        // The target is 5 px in from the left edge and 2 px above the bottom of room 3's row, just
        // inside its lower edge, which asks for a drop below it.
        const QPoint below = rows.last()->geometry().bottomLeft() + QPoint(5, -2);
        // Mouse events go to the handle, so the target point is mapped from the list's coordinates
        // into the handle's.
        const QPoint inHandle = handle->mapFrom(view.others(), below);
        QTest::mouseMove(handle, inHandle);
        // The ghost is positioned in the view's coordinates while rows are in the list's, so
        // points are mapped before comparing.
        const auto inWindow = [&](QPoint point) { return view.others()->mapTo(&view, point); };
        QVERIFY(ghost->geometry().contains(inWindow(below)));
        QVERIFY(ghost->dropLine()->isVisible());
        // The screenshot is saved as a test artifact showing the lifted row and drop line.
        view.grab().save(test::artifactPath(QStringLiteral("sidebar-drag.png")));
        // QRect::bottom() is the last pixel row inside the rect, so the line must end on the first
        // pixel below room 3's row.
        QCOMPARE(ghost->dropLine()->geometry().bottom(),
                 inWindow(rows.last()->geometry().bottomLeft()).y() + 1);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inHandle);
        // Releasing the mouse must remove both the ghost and its drop line from the widget tree.
        QVERIFY(!view.others()->dragGhost());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("dropLine")));

        // One drop sends one request, carrying only the others' new order. The favourite is not
        // included.
        QCOMPARE(reorder.size(), 1);
        QCOMPARE(reorder.first().first().value<QList<qint64>>(), (QList<qint64>{2, 3, 1}));
        QCOMPARE(idsOf(view.others()->items()), (QList<qint64>{2, 3, 1}));
        QCOMPARE(idsOf(view.favourites()->items()), (QList<qint64>{9}));
    }

    // Alt+Down and Alt+Up move a group from the keyboard; the moved room keeps the focus.
    void altArrowsReorderAndTheFocusStays() {
        SidebarView view;
        SidebarState state;
        state.rooms = QList<Room>{group(1), group(2), group(3)};
        view.setState(state);
        view.show();
        view.activateWindow();
        // Key clicks reach the focus widget only in an active window, so the test waits for
        // activation first.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QSignalSpy reorder(&view, &SidebarView::reorderRequested);
        // A focus that is not on a room row reads as -1, so a lost focus fails the comparison with
        // a visible value.
        auto focusedRoom = [] {
            auto* row = qobject_cast<SidebarRoomRow*>(QApplication::focusWidget());
            return row ? row->roomId() : qint64(-1);
        };
        view.others()->rows().first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        // The signal is checked right after the key press. The focus may settle later, so the next
        // check retries with QTRY_COMPARE.
        QCOMPARE(reorder.last().first().value<QList<qint64>>(), (QList<qint64>{2, 1, 3}));
        QTRY_COMPARE(focusedRoom(), qint64(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_COMPARE(idsOf(view.others()->items()), (QList<qint64>{2, 3, 1}));
        QTRY_COMPARE(focusedRoom(), qint64(1));
        // Room 1 is already last, so Alt+Down sends no request and the count stays at 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier); // already last
        QCOMPARE(reorder.size(), 2);
        // Alt+Up moves room 1 back above room 3, giving 2,1,3.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(idsOf(view.others()->items()), (QList<qint64>{2, 1, 3}));
    }

    // A reload hands the view its lists again (the same ones while loading, then fresh ones): the
    // unchanged rows stay as they are, and no moment passes without every row shown.
    void rowsStayShownThroughReloads() {
        SidebarView view;
        view.resize(260, 700);
        const Room favourite = group(3, 0, true);
        Room dm = group(20);
        // The "direct" type puts this room in the DM list rather than among the groups.
        dm.type = QStringLiteral("direct");
        SidebarState state;
        state.location = QStringLiteral("/rooms/2");
        state.rooms = QList<Room>{group(1), group(2), favourite};
        state.dms = QList<Room>{dm};
        view.setState(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The rooms whose rows are on screen now (a replaced row may linger, hidden, until the
        // event loop deletes it).
        auto shownRows = [&] {
            // Rows are keyed by room id, so comparing maps checks that each room keeps the very
            // same widget. A QMap also returns its keys sorted by id, not in screen order.
            QMap<qint64, SidebarRoomRow*> shown;
            for (auto* row : view.findChildren<SidebarRoomRow*>()) {
                if (row->isVisible())
                    shown.insert(row->roomId(), row);
            }
            return shown;
        };
        const QMap<qint64, SidebarRoomRow*> before = shownRows();
        QCOMPARE(before.keys(), (QList<qint64>{1, 2, 3, 20}));

        view.setState(state); // the reload starts: the previous lists again
        // Handing the view identical lists must leave every row widget in place and shown.
        QCOMPARE(shownRows(), before);

        // The fresh lists: one room has news and one DM is new. Checked before the event loop
        // runs, since that is when a cleared list would show.
        Room other = group(21);
        other.type = QStringLiteral("direct");
        // Only room 1 changes (4 unread), so only its row may be rebuilt. Rooms 2, 3 and 20 keep
        // theirs, and room 21 gets a new row.
        state.rooms = QList<Room>{group(1, 4), group(2), favourite};
        state.dms = QList<Room>{dm, other};
        view.setState(state);
        const QMap<qint64, SidebarRoomRow*> after = shownRows();
        QCOMPARE(after.keys(), (QList<qint64>{1, 2, 3, 20, 21}));
        QVERIFY(after.value(1)->showsUnreadPill());
        for (qint64 kept : {2, 3, 20})
            QCOMPARE(after.value(kept), before.value(kept));
        // Favourite room 3 lives in its own list, so the others hold just 1 and 2.
        QCOMPARE(idsOf(view.others()->items()), (QList<qint64>{1, 2}));
        // The QPointer turns null once the replaced row is deleted later by the event loop. The
        // wait confirms the old row is really gone, not just hidden.
        QPointer<SidebarRoomRow> replaced = before.value(1);
        QVERIFY(test::waitUntil([&] { return !replaced; }));
        // After the deletion, exactly one row remains for each of rooms 1, 2, 3, 20 and 21.
        QCOMPARE(view.findChildren<SidebarRoomRow*>().size(), 5);
        // The rebuilt row must be laid out in sequence below the first, not stacked on top of it.
        QVERIFY(view.others()->rows().last()->geometry().top() >
                view.others()->rows().first()->geometry().top());
    }

    // The tenant's name is cut only once its tile shows, for the width it has, and again
    // whenever that width or the name changes; hidden, the label keeps the whole name.
    void tenantNameIsCutForTheShownWidth() {
        SidebarTenantTile tile;
        Tenant current = tenant(QStringLiteral("acme"), 0);
        current.name = QStringLiteral("とても長いテナントの名前がここに続いていきます株式会社");
        tile.setTenant(current, QStringLiteral(".velmio.test"), 0);
        auto* name = tile.findChild<ElidedLabel*>(QStringLiteral("tenantName"));
        QVERIFY(name);
        // Before it is shown, the tile has no width to cut for, so the label holds the whole name.
        QCOMPARE(name->text(), current.name);

        tile.resize(160, 60);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // At 160 px the name ends in an ellipsis (U+2026), and its drawn width fits inside the
        // label.
        const QString narrow = name->text();
        QVERIFY(narrow.endsWith(QChar(0x2026)));
        QVERIFY(name->fontMetrics().horizontalAdvance(narrow) <= name->width());

        tile.resize(2000, 60);
        // Widening is handled through resize events, so the test waits until the full name comes
        // back.
        QVERIFY(test::waitUntil([&] { return name->text() == current.name; }));

        current.name = QStringLiteral("短い名前");
        tile.setTenant(current, QStringLiteral(".velmio.test"), 0);
        // A new name takes effect at once, and the tooltip carries the whole name whatever is
        // shown.
        QCOMPARE(name->text(), current.name);
        QCOMPARE(name->toolTip(), current.name);
    }

    void navigationSignals() {
        SidebarView view;
        QSignalSpy navigate(&view, &SidebarView::navigate);
        SidebarState state;
        state.location = QStringLiteral("/settings");
        state.hasUpdate = true;
        state.rooms = QList<Room>{group(4)};
        view.setState(state);
        // A click on a room row asks the view's owner to navigate to that room's path.
        QTest::mouseClick(view.others()->rows().first(), Qt::LeftButton);
        QCOMPARE(navigate.last().first().toString(), QStringLiteral("/rooms/4"));
        auto links = view.findChildren<SidebarLinkRow*>();
        // The view shows two link rows. With hasUpdate set, the test expects the last one to carry
        // the dot.
        QCOMPARE(links.size(), 2);
        QVERIFY(links.last()->hasDot());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test.
QTEST_MAIN(TestSidebar)
#include "test_sidebar.moc"
