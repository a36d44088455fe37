// The emoji picker and its bottom sheet as real widgets: the category bar with the recent
// emoji first, nine per row, search, keyboard, skin tones and the names read out.
#include "screens/chat/emoji/emoji_catalogue.h"
#include "screens/chat/emoji/emoji_picker.h"
#include "screens/chat/emoji/emoji_picker_sheet.h"
#include "screens/chat/emoji/emoji_recents.h"
#include "wait.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace velmio;

namespace {

// Reads the display text of one cell; the grid's model is a flat list in column 0, so a row number
// is a cell's position in the grid.
QString cellText(QListView* grid, int row) {
    return grid->model()->index(row, 0).data().toString();
}

} // namespace

// Each test builds its own picker through showPicker, and cleanup destroys it, so no test sees
// another's widget. Recent emoji and the skin tone survive only through QSettings, which init
// empties before every test.
class TestEmojiPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<EmojiPicker> picker;

    // Replacing the held picker destroys any earlier one first. The fixed 480×380 size and the
    // wait for exposure give the grid real geometry, so visualRect comparisons mean something.
    void showPicker() {
        picker = std::make_unique<EmojiPicker>();
        picker->resize(480, 380);
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
    }

private Q_SLOTS:
    // Test mode and these names give the default QSettings a store of its own, away from the
    // user's settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("velmio-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_emoji_picker"));
    }

    // Emptying the settings before each test leaves no recents, so a new picker opens on the first
    // catalogue group, not on the recent tab.
    void init() { QSettings().clear(); }
    void cleanup() { picker.reset(); }

    void categoriesRecentFirstAndNinePerRow() {
        showPicker();
        // One recent tab at index 0, then one tab per catalogue group.
        QCOMPARE(picker->categoryCount(), 1 + int(EmojiCatalogue::instance().groups().size()));
        QCOMPARE(picker->categoryButton(0)->accessibleName(), QStringLiteral("最近使った絵文字"));
        QCOMPARE(picker->categoryButton(1)->accessibleName(), QStringLiteral("スマイリーと感情"));
        // Nothing used yet: the picker opens on the first group.
        QCOMPARE(picker->currentCategory(), 1);
        QListView* grid = picker->grid();
        QCOMPARE(cellText(grid, 0), QStringLiteral("😀"));
        // Cell 8 shares cell 0's top and lies to its right, while cell 9 returns to cell 0's left
        // on a lower line: that is nine cells to a row.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect ninth = grid->visualRect(grid->model()->index(8, 0));
        const QRect tenth = grid->visualRect(grid->model()->index(9, 0));
        QCOMPARE(ninth.top(), first.top());
        QVERIFY(ninth.left() > first.left());
        QCOMPARE(tenth.left(), first.left());
        QVERIFY(tenth.top() > first.top());
        // The last button opens the last group, whose first cell is checked.
        QTest::mouseClick(picker->categoryButton(picker->categoryCount() - 1), Qt::LeftButton);
        QCOMPARE(picker->currentCategory(), picker->categoryCount() - 1);
        QCOMPARE(cellText(grid, 0), QStringLiteral("🏁"));
    }

    void cellsAreNamedInJapanese() {
        showPicker();
        // The cells are the accessible children of the grid; their names are joined into the
        // failure message so a wrong name can be seen.
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(picker->grid());
        QVERIFY(grid);
        QStringList names;
        for (int i = 0; i < grid->childCount(); ++i) {
            if (QAccessibleInterface* child = grid->child(i))
                names << child->text(QAccessible::Name);
        }
        QVERIFY2(names.contains(QStringLiteral("にっこり笑う")), qPrintable(names.join(',')));
        QCOMPARE(picker->searchField()->accessibleName(), QStringLiteral("絵文字を検索"));
    }

    void searchAndEnterChooseTheFirstAndRememberIt() {
        showPicker();
        QSignalSpy chosen(picker.get(), &EmojiPicker::chosen);
        // The query is typed in capitals and still finds the pizza, so matching here does not
        // depend on case.
        QTest::keyClicks(picker->searchField(), QStringLiteral("PIZZA"));
        QCOMPARE(cellText(picker->grid(), 0), QStringLiteral("🍕"));
        // Return in the search field chooses the first cell shown. It emits chosen once with the
        // emoji as the first argument and puts it at the front of the stored recents.
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("🍕"));
        QCOMPARE(EmojiRecents::load().first(), QStringLiteral("🍕"));

        // Whatever text is left in the field, this query matches nothing and the grid is empty.
        QTest::keyClicks(picker->searchField(), QStringLiteral("zzqqxx"));
        QCOMPARE(picker->grid()->model()->rowCount(), 0);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1); // nothing to choose

        // The recent tab shows it, and a new picker opens on the recent tab.
        picker.reset();
        showPicker();
        QCOMPARE(picker->currentCategory(), int(EmojiPicker::recentCategory));
        QCOMPARE(cellText(picker->grid(), 0), QStringLiteral("🍕"));
    }

    void arrowsMoveEnterChoosesEscapeCloses() {
        showPicker();
        QSignalSpy chosen(picker.get(), &EmojiPicker::chosen);
        QSignalSpy dismissed(picker.get(), &EmojiPicker::dismissed);
        QListView* grid = picker->grid();
        // Down in the search field moves the current cell to row 0 of the grid.
        QTest::keyClick(picker->searchField(), Qt::Key_Down); // into the grid
        QCOMPARE(grid->currentIndex().row(), 0);
        // From cell 0, Right gives 1 and Down adds a row: 1 + columns, which is 10 with nine
        // columns.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 1 + EmojiPicker::columns);
        QTest::keyClick(grid, Qt::Key_Enter);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), cellText(grid, 1 + EmojiPicker::columns));
        // Escape dismisses from the grid and from the search field alike, so the two presses count
        // two dismissals.
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(dismissed.size(), 1);
        QTest::keyClick(picker->searchField(), Qt::Key_Escape);
        QCOMPARE(dismissed.size(), 2);
    }

    void skinToneAppliesAndIsKept() {
        showPicker();
        // Category 1 is the smileys, so 2 is the next group.
        picker->showCategory(2); // people
        // Tone 2 replaces the plain form of each emoji that has tones; others stay as they are.
        // The tone is stored, so the next picker starts with it.
        picker->setTone(2);
        QStringList shown;
        for (int i = 0; i < picker->grid()->model()->rowCount(); ++i)
            shown << cellText(picker->grid(), i);
        QVERIFY(shown.contains(QStringLiteral("👋🏼")));
        QVERIFY(!shown.contains(QStringLiteral("👋")));
        QVERIFY(shown.contains(QStringLiteral("👀"))); // no tones: as it is
        picker.reset();
        showPicker();
        QCOMPARE(picker->tone(), 2);
    }

    // Along the bottom of a narrow window, centred over a wide one.
    void sheetPlacementAndTheChoice() {
        // At 700 wide the sheet counts as narrow. It spans the whole window width and its bottom
        // edge meets the window's.
        QWidget window;
        window.resize(700, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The sheet deletes itself once closed; the QPointer turns null then, which is how its
        // disappearance is detected.
        QPointer<EmojiPickerSheet> sheet = EmojiPickerSheet::open(&window);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
        QVERIFY(sheet->isModal());
        QCOMPARE(sheet->height(), 380);
        QCOMPARE(sheet->width(), window.width());
        QCOMPARE(sheet->geometry().bottom(), window.geometry().bottom());
        QSignalSpy chosen(sheet.data(), &EmojiPickerSheet::emojiChosen);
        QTest::keyClicks(sheet->picker()->searchField(), QStringLiteral("thumbs up"));
        QTest::keyClick(sheet->picker()->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("👍"));
        // Choosing an emoji closes the sheet; the wait polls until the object is really deleted.
        QVERIFY(test::waitUntil([&] { return sheet.isNull(); })); // closed and gone

        // At 1000 wide the sheet is centred, still 380 high, no wider than the cap. Its centre
        // lies within one pixel of the window's, allowing for an odd difference in width.
        window.resize(1000, 700);
        sheet = EmojiPickerSheet::open(&window);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
        QCOMPARE(sheet->placement(), SheetPlacement::Centred);
        QCOMPARE(sheet->height(), 380);
        QVERIFY(sheet->width() <= BottomSheet::centredMaxWidth);
        QVERIFY(qAbs(sheet->geometry().center().x() - window.geometry().center().x()) <= 1);
        sheet->close();

        // Escape closes the sheet without a choice, so emojiChosen never fires.
        sheet = EmojiPickerSheet::open(&window);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.data()));
        QSignalSpy none(sheet.data(), &EmojiPickerSheet::emojiChosen);
        QTest::keyClick(sheet->picker()->searchField(), Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return sheet.isNull(); }));
        QCOMPARE(none.size(), 0);
    }
};

QTEST_MAIN(TestEmojiPicker)
#include "test_emoji_picker.moc"
