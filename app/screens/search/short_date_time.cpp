/*
 * Formats a time as a compact stamp, e.g. 3 January 09:05 as "1/3 09:05".
 */
#include "screens/search/short_date_time.h"

namespace velmio {

QString shortDateTime(const QDateTime& time) {
    return time.toString(QStringLiteral("M/d HH:mm"));
}

} // namespace velmio
