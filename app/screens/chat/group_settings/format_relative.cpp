/*
 * Turns the seconds from value to now into the largest unit that fits, rounding down. For example,
 * 119 seconds shows as 1 minute and 7200 as 2 hours; from 30 days on, the value's own date is
 * shown.
 */
#include "screens/chat/group_settings/format_relative.h"

namespace velmio {

QString formatRelative(const std::optional<QDateTime>& value, const QDateTime& now) {
    if (!value || !value->isValid())
        return QStringLiteral("未使用");
    const qint64 seconds = value->secsTo(now);
    if (seconds < 60) // a time in the future counts as now
        return QStringLiteral("たった今");
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QStringLiteral(" 分前");
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / (60 * 60)) + QStringLiteral(" 時間前");
    if (seconds < 30 * 24 * 60 * 60)
        return QString::number(seconds / (24 * 60 * 60)) + QStringLiteral(" 日前");
    return value->date().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace velmio
