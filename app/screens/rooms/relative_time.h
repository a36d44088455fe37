#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmio {

// How long ago a list row's last message was, in whole units cut towards zero: "今" under a
// minute, then minutes + "分", hours + "時間", days + "日" under 7 days, else the local date
// as "M/d". None without a last message.
QString relativeTimeLabel(const QDateTime& at, const QDateTime& now);
std::optional<QString> relativeTimeLabel(const std::optional<QDateTime>& at, const QDateTime& now);

} // namespace velmio
