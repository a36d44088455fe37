// Row grounds move over a moment: a level starts where it is, reaches its target, goes back,
// and the timer stops once everything is still (a forgotten row reads 0).
#include "screens/chat/timeline/row_transitions.h"

#include "wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestTimelineTransitions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groundsMoveAndSettle_data() {
        QTest::addColumn<bool>("hover");
        QTest::newRow("hover") << true;
        QTest::newRow("highlight") << false;
    }
    void groundsMoveAndSettle() {
        QFETCH(bool, hover);
        const auto ground =
            hover ? RowTransitions::Ground::Hover : RowTransitions::Ground::Highlight;
        RowTransitions transitions;
        QSignalSpy changed(&transitions, &RowTransitions::changed);
        transitions.setTarget(QStringLiteral("m1"), ground, true);
        QCOMPARE(transitions.level(QStringLiteral("m1"), ground), 0.0);
        QVERIFY(transitions.isMoving());
        QVERIFY(test::waitUntil(
            [&] { return transitions.level(QStringLiteral("m1"), ground) == 1.0; }, 5s));
        QVERIFY(test::waitUntil([&] { return !transitions.isMoving(); }, 5s));
        QVERIFY(changed.size() > 1);

        // Setting the same target again starts nothing; the way back ends at rest.
        transitions.setTarget(QStringLiteral("m1"), ground, true);
        QVERIFY(!transitions.isMoving());
        transitions.setTarget(QStringLiteral("m1"), ground, false);
        QVERIFY(transitions.isMoving());
        QVERIFY(test::waitUntil([&] { return !transitions.isMoving(); }, 5s));
        QCOMPARE(transitions.level(QStringLiteral("m1"), ground), 0.0);
        // A row never shown as on starts nothing when asked to be off.
        transitions.setTarget(QStringLiteral("m2"), ground, false);
        QVERIFY(!transitions.isMoving());
    }
};

QTEST_MAIN(TestTimelineTransitions)
#include "test_timeline_transitions.moc"
