// The quick switcher dialog from the keyboard: typing narrows and ranks, the arrows move the
// choice, Enter opens it and Escape closes without opening anything.
#include "room_records.h"
#include "screens/switcher/quick_switcher.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace velmio::test;

namespace {

QList<Room> rooms() {
    // With an empty query the expected order puts rooms 2 and 4, the two given a third argument,
    // ahead of rooms 1 and 3.
    return {groupRoom(1, "general"), groupRoom(2, "開発チーム", 3), groupRoom(3, "random"),
            groupRoom(4, "genba", 1)};
}

} // namespace

class TestQuickSwitcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingRanksAndEnterOpensTheChoice() {
        QWidget host;
        QuickSwitcher dialog(rooms(), &host);
        dialog.show();

        auto* query = dialog.findChild<QLineEdit*>(QStringLiteral("switcherQuery"));
        QVERIFY(query);
        // The query field takes the focus on show, so keys sent right away land in it.
        QCOMPARE(dialog.focusWidget(), query);
        QCOMPARE(dialog.shownIds(), (QList<qint64>{2, 4, 1, 3}));

        QTest::keyClicks(query, QStringLiteral("GEN"));
        // "GEN" matches "genba" and "general" regardless of case, and genba ranks first. The other
        // two rooms drop out.
        QCOMPARE(dialog.shownIds(), (QList<qint64>{4, 1}));

        QSignalSpy chosen(&dialog, &QuickSwitcher::roomChosen);
        QTest::keyClick(query, Qt::Key_Down);
        // The first Down moves the choice from room 4 to room 1. The second finds no row below and
        // leaves it there, so Enter opens room 1.
        QTest::keyClick(query, Qt::Key_Down); // stays on the last row
        QTest::keyClick(query, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void kanaQueryAndNoMatch() {
        QWidget host;
        QuickSwitcher dialog(rooms(), &host);
        dialog.show();
        auto* query = dialog.findChild<QLineEdit*>(QStringLiteral("switcherQuery"));
        query->setText(QStringLiteral("チーム"));
        // The kana query matches inside the room name, not only at its start.
        QCOMPARE(dialog.shownIds(), (QList<qint64>{2}));

        // Nothing matches: Enter opens nothing and the dialog stays for another try.
        query->setText(QStringLiteral("zzz"));
        QSignalSpy chosen(&dialog, &QuickSwitcher::roomChosen);
        // With nothing shown, Enter emits nothing and does not accept, so the dialog stays open.
        QTest::keyClick(query, Qt::Key_Return);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void escapeClosesWithoutChoosing() {
        QWidget host;
        QuickSwitcher dialog(rooms(), &host);
        dialog.show();
        QSignalSpy chosen(&dialog, &QuickSwitcher::roomChosen);
        QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("switcherQuery")),
                        Qt::Key_Escape);
        // Escape hides the dialog with the Rejected result and no roomChosen signal.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(chosen.count(), 0);
    }
};

QTEST_MAIN(TestQuickSwitcher)
#include "test_quick_switcher.moc"
