#pragma once

#include <QDateTime>
#include <QString>

namespace velmio {

// "M/d HH:mm": month and day without leading zeros, 24-hour time; the compact stamp of
// search hits, pins and task due times.
QString shortDateTime(const QDateTime& time);

} // namespace velmio
