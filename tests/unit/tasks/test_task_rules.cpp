// Which tasks are overdue and which dates a due time may take.
#include "screens/tasks/task_rules.h"

#include <QTest>

using namespace velmio;

class TestTaskRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overdue_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("dueInSeconds"); // 0: no due time
        QTest::addColumn<bool>("overdue");
        // 86400 seconds is one day before or after now.
        QTest::newRow("open, due yesterday") << "open" << -86400 << true;
        // A done task is not overdue even when its due time has passed.
        QTest::newRow("done, due yesterday") << "done" << -86400 << false;
        QTest::newRow("open, due tomorrow") << "open" << 86400 << false;
        QTest::newRow("open, no due time") << "open" << 0 << false;
    }
    void overdue() {
        QFETCH(QString, status);
        QFETCH(int, dueInSeconds);
        QFETCH(bool, overdue);
        // The same instant sets the due time and is passed to isOverdue, so each offset is exact
        // and does not depend on clock drift during the test.
        const QDateTime now = QDateTime::currentDateTime();
        ChatTask task;
        task.status = status;
        // A zero offset leaves dueAt unset.
        if (dueInSeconds != 0)
            task.dueAt = now.addSecs(dueInSeconds);
        QCOMPARE(isOverdue(task, now), overdue);
    }

    void dueDates() {
        // Half an hour past midnight on the 15th.
        const QDateTime now(QDate(2026, 12, 15), QTime(0, 30));
        const DueDateRange range = DueDateRange::around(now);
        // The range is expected to start the day before now's date and end 1825 days (5 × 365)
        // after it.
        QCOMPARE(range.first, QDate(2026, 12, 14));
        QCOMPARE(range.last, QDate(2026, 12, 15).addDays(1825));
    }
};

QTEST_GUILESS_MAIN(TestTaskRules)
#include "test_task_rules.moc"
