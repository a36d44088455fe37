#pragma once

#include "models/chat_message.h"
#include "services/live/coalesced_run.h"
#include "services/store/outbox.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace velmio {

class MobileApiService;

struct OutboxDeliveryTimings {
    std::chrono::milliseconds firstRetry = std::chrono::seconds(2);
    std::chrono::milliseconds maxRetry = std::chrono::seconds(60);
    // How far the server's clock may be behind ours when a message is looked for.
    std::chrono::milliseconds clockSkew = std::chrono::minutes(5);
};

// Sends the outbox of the current account and tenant, oldest first, one at a time: when
// something is added, when the live connection comes back, and again with a growing pause
// while the server cannot be reached. A message whose earlier send lost its answer is looked
// for in the room's newest page first, so it is never sent twice. A refusal of the server
// marks the entry with its reason and delivery goes on with the next one.
class OutboxDelivery : public QObject {
    Q_OBJECT
public:
    using CurrentKey = std::function<std::optional<StoreKey>()>;

    OutboxDelivery(Outbox* outbox, MobileApiService* api, CurrentKey currentKey,
                   OutboxDeliveryTimings timings = {}, QObject* parent = nullptr);

    // Runs a delivery now (folded into one under way).
    void deliverSoon();

private:
    enum class Outcome { Delivered, Refused, Unreachable, Gone };

    QCoro::Task<> run();
    QCoro::Task<Outcome> deliver(StoreKey key, OutboxEntry entry);
    QCoro::Task<std::optional<ChatMessage>> findEarlierSend(StoreKey key, OutboxEntry entry);
    Outcome handleFailure(const StoreKey& key, const OutboxEntry& entry, std::exception_ptr error);
    void retryLater();

    Outbox* m_outbox;
    MobileApiService* m_api;
    CurrentKey m_currentKey;
    OutboxDeliveryTimings m_timings;
    CoalescedRun m_run;
    QTimer m_retry;
    std::chrono::milliseconds m_pause;
    QSet<qint64> m_claimed; // messages already matched to an earlier send
};

} // namespace velmio
