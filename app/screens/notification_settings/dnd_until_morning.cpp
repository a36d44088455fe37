/*
 * Finds the next 08:00 on the wall clock of the given time's zone and returns the whole minutes
 * until it.
 */
#include "screens/notification_settings/dnd_until_morning.h"

#include <QTimeZone>

namespace velmio {

namespace {

// Builds 08:00 on `day` in the same kind of zone as `like`: a named zone, a fixed offset from UTC,
// or local time or UTC.
QDateTime morningOf(const QDate& day, const QDateTime& like) {
    const QTime eight(8, 0);
    if (like.timeSpec() == Qt::TimeZone)
        return QDateTime(day, eight, like.timeZone());
    if (like.timeSpec() == Qt::OffsetFromUTC)
        return QDateTime(day, eight, Qt::OffsetFromUTC, like.offsetFromUtc());
    return QDateTime(day, eight, like.timeSpec());
}

} // namespace

int minutesUntilMorning(const QDateTime& now) {
    QDateTime morning = morningOf(now.date(), now);
    // At exactly 08:00 today's morning equals `now`, so the next day's is used. On a day without a
    // clock change, 08:00 gives 1440 minutes and 07:30 gives 30.
    if (morning <= now)
        morning = morningOf(now.date().addDays(1), now);
    return int(now.secsTo(morning) / 60);
}

} // namespace velmio
