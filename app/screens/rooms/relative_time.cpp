/*
 * Turns a timestamp's age relative to now into a short Japanese label in minutes, hours or days.
 * From seven days on it shows a local month/day date instead.
 */
#include "screens/rooms/relative_time.h"

#include <algorithm>

namespace velmio {

QString relativeTimeLabel(const QDateTime& at, const QDateTime& now) {
    // A clock that runs behind the server's gives a negative age: that is "now" too.
    const qint64 seconds = std::max<qint64>(0, at.secsTo(now));
    constexpr qint64 minute = 60;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (seconds < minute)
        return QStringLiteral("今");
    // Whole units, rounded down: 119 s gives 1分 and 3599 s gives 59分.
    if (seconds < hour)
        return QString::number(seconds / minute) + QStringLiteral("分");
    if (seconds < day)
        return QString::number(seconds / hour) + QStringLiteral("時間");
    if (seconds < 7 * day)
        return QString::number(seconds / day) + QStringLiteral("日");
    return at.toLocalTime().toString(QStringLiteral("M/d"));
}

std::optional<QString> relativeTimeLabel(const std::optional<QDateTime>& at, const QDateTime& now) {
    // A missing or invalid time gives no label at all rather than a date.
    if (!at || !at->isValid())
        return std::nullopt;
    return relativeTimeLabel(*at, now);
}

} // namespace velmio
