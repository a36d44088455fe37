#pragma once

#include "screens/chat/timeline/timeline_rows.h"

#include <QJsonObject>
#include <QList>

namespace velmio {

// The receipts answer as user id → last-read message id. Elements without both ids as
// integers are skipped; a later element for the same user wins.
ReadReceipts readReceiptsFrom(const QList<QJsonObject>& answer);

} // namespace velmio
