/*
 * Delivers the outbox entries for the key returned by `m_currentKey`, one at a time in list order.
 * run picks the first entry that has not failed and has not been tried in this run, then awaits
 * deliver. It stops at the first Unreachable outcome, which schedules a retry with a doubling
 * pause; any other ending resets the pause. deliver searches the server for an earlier send when
 * the entry was already attempted, marks the entry attempted before posting, and records each
 * matched or sent id in `m_claimed`, so one server message answers only one entry.
 */
#include "services/live/outbox_delivery.h"

#include "container/async_value.h"
#include "core/fire_and_forget.h"
#include "core/log.h"
#include "services/api/mobile_api_service.h"
#include "services/api/passing_failure.h"

#include <QPointer>

namespace velmio {

namespace {

constexpr LogTag log("[Outbox]");

} // namespace

OutboxDelivery::OutboxDelivery(Outbox* outbox, MobileApiService* api, CurrentKey currentKey,
                               OutboxDeliveryTimings timings, QObject* parent)
    : QObject(parent)
    , m_outbox(outbox)
    , m_api(api)
    , m_currentKey(std::move(currentKey))
    , m_timings(timings)
    , m_run([this] { fireAndForget(run(), log); })
    , m_pause(timings.firstRetry) {
    // Single-shot: each pause is set anew by retryLater.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &OutboxDelivery::deliverSoon);
    connect(m_outbox, &Outbox::waiting, this, &OutboxDelivery::deliverSoon);
}

void OutboxDelivery::deliverSoon() {
    m_run.request();
}

QCoro::Task<> OutboxDelivery::run() {
    QPointer<OutboxDelivery> self(this);
    // Read once per run. Without a key nothing is sent, and the pause is reset.
    const auto key = m_currentKey();
    bool unreachable = false;
    if (key) {
        QSet<qint64> tried; // each entry once per run: a refusal moves on to the next
        for (;;) {
            std::optional<OutboxEntry> next;
            // The list is scanned again each round because deliver marks entries sent, refused or
            // attempted.
            for (const OutboxEntry& entry : m_outbox->entries(*key)) {
                if (!entry.isFailed() && !tried.contains(entry.localId)) {
                    next = entry;
                    break;
                }
            }
            if (!next)
                break;
            tried.insert(next->localId);
            const Outcome outcome = co_await deliver(*key, *next);
            // The service may have been destroyed during the await.
            if (!self)
                co_return;
            if (outcome == Outcome::Unreachable) {
                unreachable = true;
                break; // the rest keep their order behind it
            }
        }
    }
    if (unreachable) {
        retryLater();
    } else {
        m_retry.stop();
        m_pause = m_timings.firstRetry;
    }
    m_run.finished();
}

QCoro::Task<OutboxDelivery::Outcome> OutboxDelivery::deliver(StoreKey key, OutboxEntry entry) {
    QPointer<OutboxDelivery> self(this);
    std::exception_ptr failure;
    std::optional<ChatMessage> sent;
    bool posted = false;
    try {
        // Only an entry whose earlier post may have reached the server is looked for first.
        if (entry.attempted)
            sent = co_await findEarlierSend(key, entry);
        if (!self)
            co_return Outcome::Gone;
        if (!sent) {
            posted = true;
            // Marked before the post, so a lost answer leaves the mark set and the next run
            // searches before posting again.
            m_outbox->markAttempted(key, entry.localId);
            sent = co_await m_api->postMessage(key.tenant, entry.roomId, {}, entry.body,
                                               entry.quotedId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return Outcome::Gone;
    if (failure)
        co_return handleFailure(key, entry, failure);
    // Claimed, so a later search never matches the same server message to another entry.
    m_claimed.insert(sent->id);
    if (posted)
        log(QStringLiteral("room %1: message %2 sent as %3")
                .arg(entry.roomId)
                .arg(entry.localId)
                .arg(sent->id));
    m_outbox->markSent(key, entry.localId, *sent);
    co_return Outcome::Delivered;
}

QCoro::Task<std::optional<ChatMessage>> OutboxDelivery::findEarlierSend(StoreKey key,
                                                                        OutboxEntry entry) {
    const MessagePage page = co_await m_api->fetchMessages(key.tenant, entry.roomId);
    // With the default skew, an entry written at 12:00:00 matches messages created from 11:55:00
    // on.
    const QDateTime since = entry.writtenAt.addMSecs(-m_timings.clockSkew.count());
    for (const ChatMessage& message : page.messages) {
        if (message.userId == key.accountId && message.body == entry.body && message.createdAt &&
            *message.createdAt >= since && !m_claimed.contains(message.id)) {
            log(QStringLiteral("room %1: message %2 found at the server as %3, not sent again")
                    .arg(entry.roomId)
                    .arg(entry.localId)
                    .arg(message.id));
            co_return message;
        }
    }
    co_return std::nullopt;
}

OutboxDelivery::Outcome OutboxDelivery::handleFailure(const StoreKey& key, const OutboxEntry& entry,
                                                      std::exception_ptr error) {
    // A failure other than an ApiError is refused with the flag that the server may have the
    // message. A non-passing ApiError is refused without that flag. A passing ApiError keeps the
    // entry for a retry.
    bool mayHaveIt = true;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& apiError) {
        mayHaveIt = false; // the server's own refusal
        if (isPassingFailure(apiError)) {
            log(QStringLiteral("room %1: message %2 not sent yet: %3")
                    .arg(entry.roomId)
                    .arg(entry.localId)
                    .arg(apiError.text()));
            return Outcome::Unreachable;
        }
    } catch (...) {
    }
    m_outbox->markRefused(key, entry.localId, describeError(error), mayHaveIt);
    return Outcome::Refused;
}

void OutboxDelivery::retryLater() {
    // With the defaults the pauses go 2, 4, 8, 16, 32, then 60 seconds and stay there.
    m_retry.start(m_pause);
    m_pause = std::min(m_pause * 2, m_timings.maxRetry);
}

} // namespace velmio
