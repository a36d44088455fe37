/*
 * Builds the map by inserting each receipt, so a later receipt for a user overwrites an earlier
 * one.
 */
#include "screens/chat/receipt_map.h"

namespace velmio {

ReadReceipts receiptMapOf(const QList<ReadReceipt>& receipts) {
    ReadReceipts map;
    for (const ReadReceipt& receipt : receipts)
        map.insert(receipt.userId, receipt.lastReadMessageId);
    return map;
}

} // namespace velmio
