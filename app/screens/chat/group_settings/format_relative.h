#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmio {

// The age of a time as a short text: "たった今", "N 分前", "N 時間前", "N 日前", then the date
// as yyyy/MM/dd (the date that the value itself carries); "未使用" for none.
QString formatRelative(const std::optional<QDateTime>& value,
                       const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace velmio
