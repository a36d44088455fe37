#pragma once

#include <QDateTime>

namespace velmio {

// The quiet period of "明日まで": whole minutes (rounded down) from `now` to the next 08:00
// on the wall clock of `now`'s zone. The next morning is the next calendar day at 08:00, not
// 24 hours after today's, so a change to or from daylight-saving time in between still ends
// the period at 08:00.
int minutesUntilMorning(const QDateTime& now);

} // namespace velmio
