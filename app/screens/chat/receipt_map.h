#pragma once

#include "models/read_receipt.h"
#include "screens/chat/timeline/timeline_rows.h"

#include <QList>

namespace velmio {

// The members' receipts as user id → last-read message id; a later receipt for the same user
// wins.
ReadReceipts receiptMapOf(const QList<ReadReceipt>& receipts);

} // namespace velmio
