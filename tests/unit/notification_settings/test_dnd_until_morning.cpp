// "明日まで": minutes to the next 08:00 on the local wall clock, around the morning, around
// midnight and across both daylight-saving changes of a zone that has them.
#include "screens/notification_settings/dnd_tile.h"
#include "screens/notification_settings/dnd_until_morning.h"

#include <QTest>
#include <QTimeZone>

using namespace velmio;

class TestDndUntilMorning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void minutes_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now"); // wall clock in the zone
        QTest::addColumn<int>("minutes");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        QTest::newRow("half an hour before eight")
            << "Asia/Tokyo" << at(2026, 6, 1, 7, 29, 30) << 30;
        QTest::newRow("just after eight: the next morning")
            << "Asia/Tokyo" << at(2026, 6, 1, 8, 0, 30) << 1439;
        QTest::newRow("exactly eight: the next morning")
            << "Asia/Tokyo" << at(2026, 6, 1, 8, 0, 0) << 1440;
        QTest::newRow("late evening") << "Asia/Tokyo" << at(2026, 6, 1, 22, 59, 30) << 540;
        QTest::newRow("before midnight") << "Asia/Tokyo" << at(2026, 6, 1, 23, 59, 30) << 480;
        QTest::newRow("after midnight") << "Asia/Tokyo" << at(2026, 6, 2, 0, 0, 30) << 479;
        QTest::newRow("last day of the year") << "Asia/Tokyo" << at(2026, 12, 31, 23, 0, 0) << 540;
        // Clocks go forward at 02:00 on 29 March: the night is an hour shorter, and the
        // period still ends at 08:00 (not at 09:00, 24 hours after the day's 08:00).
        QTest::newRow("night into summer time")
            << "Europe/Berlin" << at(2026, 3, 28, 22, 59, 30) << 480;
        QTest::newRow("summer-time morning itself")
            << "Europe/Berlin" << at(2026, 3, 29, 7, 0, 0) << 60;
        // Clocks go back at 03:00 on 25 October: the night is an hour longer.
        QTest::newRow("night into winter time")
            << "Europe/Berlin" << at(2026, 10, 24, 23, 0, 0) << 600;
        QTest::newRow("after eight on the day before the change")
            << "Europe/Berlin" << at(2026, 10, 24, 8, 30, 0) << 1470;
    }
    void minutes() {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, minutes);
        const QTimeZone tz(zone.toLatin1());
        QVERIFY(tz.isValid());
        const QDateTime local(now.date(), now.time(), tz);
        QCOMPARE(minutesUntilMorning(local), minutes);
    }

    void subtitle() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(DndTile::subtitleFor(now.addSecs(-60), now),
                 QStringLiteral("一定時間 push を 止めて 集中 / 休憩"));
        QCOMPARE(DndTile::subtitleFor(std::nullopt, now),
                 QStringLiteral("一定時間 push を 止めて 集中 / 休憩"));
        const QDateTime until = now.addSecs(3600);
        QCOMPARE(DndTile::subtitleFor(until, now),
                 until.toLocalTime().toString(QStringLiteral("HH:mm")) +
                     QStringLiteral(" まで 通知をお休み中"));
    }
};

QTEST_GUILESS_MAIN(TestDndUntilMorning)
#include "test_dnd_until_morning.moc"
