#include "screens/chat/chat_room_model.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "core/log.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/receipt_map.h"
#include "screens/chat/room_event.h"
#include "screens/chat/room_page_cache.h"
#include "services/api/mobile_api_service.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace velmio {

namespace {

constexpr LogTag log("[Chat]");
constexpr int kMaxJumpPages = 5;

} // namespace

ChatRoomModel::ChatRoomModel(ProviderContainer& container, qint64 roomId, QObject* parent)
    : ChatRoomModel(container, roomId, Timings{}, parent) {}

ChatRoomModel::ChatRoomModel(ProviderContainer& container, qint64 roomId, Timings timings,
                             QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_roomId(roomId)
    , m_timings(timings)
    , m_detail(container.watch(roomDetailProvider(roomId)))
    , m_catchUp([this] { fireAndForget(runCatchUp(), log); }) {
    m_detail.onChange(this, [this] { Q_EMIT detailChanged(); });
    m_receiptsTimer.setInterval(m_timings.receipts);
    connect(&m_receiptsTimer, &QTimer::timeout, this,
            [this] { fireAndForget(loadReceipts(), log); });
}

// Timers, the listener and the channel hold go with the model; the sidebar's own hold keeps
// the room subscribed for the lists.
ChatRoomModel::~ChatRoomModel() = default;

void ChatRoomModel::open() {
    showStored();
    followOutbox();
    fireAndForget(loadInitial(), log);
    m_receiptsTimer.start();
}

void ChatRoomModel::showStored() {
    const auto key = currentStoreKey(m_container);
    if (!key)
        return;
    m_stored = new RoomPageCache(&m_container.read(localStoreProvider), *key, m_roomId, this);
    connect(this, &ChatRoomModel::changed, m_stored, [this] { keepStored(); });
    const auto page = m_stored->load();
    if (!page || page->messages.isEmpty())
        return;
    m_messages = page->messages;
    m_hasMore = page->hasMore;
    m_loading = false;
    m_showingStored = true;
    log(QStringLiteral("room %1: %2 stored messages shown").arg(m_roomId).arg(m_messages.size()));
    Q_EMIT changed();
}

void ChatRoomModel::keepStored() {
    if (!m_loading && !m_showingStored && !m_messages.isEmpty())
        m_stored->saveSoon({m_messages, m_hasMore});
}

// The first page failed (the server down at the opening): it is asked for again, with the
// receipts and the live events after it, once the service answers again.
void ChatRoomModel::retryWhenReachable() {
    QObject::disconnect(m_retryFirstPage);
    m_retryFirstPage = connect(&m_container.read(liveSyncProvider),
                               &LiveSyncService::connectionChanged, this, [this](bool reachable) {
                                   if (!reachable)
                                       return;
                                   QObject::disconnect(m_retryFirstPage);
                                   fireAndForget(loadInitial(), log);
                               });
}

std::optional<QString> ChatRoomModel::tenant() const {
    return m_container.read(currentTenantCodeProvider);
}

std::optional<qint64> ChatRoomModel::selfId() const {
    const auto snapshot = m_container.read(authStateProvider).snapshot();
    return snapshot.user ? std::optional<qint64>(snapshot.user->id) : std::nullopt;
}

std::optional<RoomDetail> ChatRoomModel::detail() const {
    if (!m_detail.alive() || m_detail.value().hasError())
        return std::nullopt;
    return m_detail.value().value();
}

std::optional<QList<RoomMember>> ChatRoomModel::members() const {
    const auto room = detail();
    return room ? std::optional<QList<RoomMember>>(room->members) : std::nullopt;
}

bool ChatRoomModel::contains(qint64 messageId) const {
    return std::any_of(m_messages.cbegin(), m_messages.cend(),
                       [&](const ChatMessage& m) { return m.id == messageId; });
}

QCoro::Task<> ChatRoomModel::loadInitial() {
    const auto code = tenant();
    if (!code)
        co_return; // the loading indicator stays
    QPointer<ChatRoomModel> self(this);
    try {
        const RoomDetail room = co_await m_container.future(roomDetailProvider(m_roomId));
        if (!self)
            co_return;
        m_lastReadAtOpen = room.lastReadMessageId;
    } catch (const std::exception&) {
        if (!self)
            co_return;
        m_lastReadAtOpen = std::nullopt; // no divider; the page still loads
    }
    // Taken before the request: what a send adds while the page is on its way is newer.
    const qint64 newestBefore = m_messages.isEmpty() ? 0 : m_messages.last().id;
    MessagePage page;
    try {
        page = co_await m_container.read(mobileApiProvider).fetchMessages(*code, m_roomId);
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (!self)
            co_return;
        m_loading = false;
        log(QStringLiteral("room %1: first page failed").arg(m_roomId));
        retryWhenReachable();
        Q_EMIT changed();
        // A stored page stays readable; the offline line already says why nothing is new.
        if (!m_showingStored)
            Q_EMIT firstPageFailed(error);
        co_return;
    }
    if (!self)
        co_return;
    if (m_showingStored) {
        // The stored page is on screen: the server's joins it by id, the view stays.
        m_showingStored = false;
        mergeNewest(page, newestBefore, QStringLiteral("opened from the store"));
    } else {
        const QList<ChatMessage> sentMeanwhile = std::exchange(m_messages, page.messages);
        for (const ChatMessage& message : sentMeanwhile) {
            if (!contains(message.id))
                m_messages.append(message);
        }
        m_hasMore = page.hasMore;
        m_loading = false;
    }
    Q_EMIT changed();
    co_await markRead();
    if (!self)
        co_return;
    co_await loadReceipts();
    if (!self)
        co_return;
    subscribeRealtime();
}

QCoro::Task<> ChatRoomModel::loadOlder() {
    const auto code = tenant();
    if (m_loadingOlder || !m_hasMore || m_messages.isEmpty() || !code)
        co_return;
    m_loadingOlder = true;
    Q_EMIT changed();
    QPointer<ChatRoomModel> self(this);
    const qint64 oldest = m_messages.first().id;
    try {
        MessagePage page =
            co_await m_container.read(mobileApiProvider).fetchMessages(*code, m_roomId, oldest);
        if (!self)
            co_return;
        // A catch-up that started the list anew meanwhile: this page no longer joins it.
        if (!m_messages.isEmpty() && m_messages.first().id == oldest) {
            m_messages = page.messages + m_messages;
            m_hasMore = page.hasMore;
        }
    } catch (const std::exception&) {
        if (!self)
            co_return; // has more stays: the next scroll near the top tries again
    }
    m_loadingOlder = false;
    Q_EMIT changed();
}

QCoro::Task<bool> ChatRoomModel::findMessage(qint64 messageId) {
    QPointer<ChatRoomModel> self(this);
    for (int attempt = 0; attempt < kMaxJumpPages; ++attempt) {
        if (contains(messageId) || !m_hasMore || m_loadingOlder)
            break;
        co_await loadOlder();
        if (!self)
            co_return false;
    }
    co_return contains(messageId);
}

QCoro::Task<> ChatRoomModel::loadOlderWhile(std::function<bool(const QList<ChatMessage>&)> wanted,
                                            int maxPages) {
    QPointer<ChatRoomModel> self(this);
    for (int page = 0; page < maxPages && m_hasMore && wanted(m_messages); ++page) {
        if (m_loadingOlder) {
            co_await qCoro(this, &ChatRoomModel::changed);
            if (!self)
                co_return;
            continue;
        }
        const qint64 oldest = m_messages.isEmpty() ? 0 : m_messages.first().id;
        co_await loadOlder();
        if (!self)
            co_return;
        if (m_messages.isEmpty() || (m_messages.first().id == oldest && m_hasMore))
            co_return; // the page failed: the user may try again
    }
}

QCoro::Task<> ChatRoomModel::markRead() {
    const auto code = tenant();
    if (m_messages.isEmpty() || !code)
        co_return;
    const qint64 newest =
        std::max_element(m_messages.cbegin(), m_messages.cend(),
                         [](const ChatMessage& a, const ChatMessage& b) { return a.id < b.id; })
            ->id;
    // The container outlives every screen, so the lists are refreshed even if this one closed.
    ProviderContainer* container = &m_container;
    QPointer<ProviderContainer> alive(container);
    try {
        co_await container->read(mobileApiProvider).markRead(*code, m_roomId, newest);
    } catch (const std::exception&) {
        co_return; // nothing shown, nothing retried
    }
    if (!alive)
        co_return;
    container->invalidate(roomsProvider);
    container->invalidate(dmListProvider);
}

QCoro::Task<> ChatRoomModel::loadReceipts() {
    const auto code = tenant();
    if (!code)
        co_return;
    QPointer<ChatRoomModel> self(this);
    QList<ReadReceipt> answer;
    try {
        answer = co_await m_container.read(mobileApiProvider).fetchReceipts(*code, m_roomId);
    } catch (const std::exception&) {
        co_return; // the previous receipts stay
    }
    if (!self)
        co_return;
    m_receipts = receiptMapOf(answer);
    Q_EMIT changed();
}

void ChatRoomModel::catchUp() {
    // Before the first page nothing is shown yet, and that page is the newest anyway.
    if (!m_loading && m_subscribed)
        m_catchUp.request();
}

QCoro::Task<> ChatRoomModel::runCatchUp() {
    QPointer<ChatRoomModel> self(this);
    const auto code = tenant();
    if (!code) {
        m_catchUp.finished();
        co_return;
    }
    qint64 newestBefore = std::numeric_limits<qint64>::min();
    for (const auto& message : std::as_const(m_messages))
        newestBefore = std::max(newestBefore, message.id);
    MessagePage page;
    try {
        page = co_await m_container.read(mobileApiProvider).fetchMessages(*code, m_roomId);
    } catch (const std::exception&) {
        if (self) {
            log(QStringLiteral("room %1: catching up failed").arg(m_roomId));
            m_catchUp.finished(); // the next reconnection tries again
        }
        co_return;
    }
    if (!self)
        co_return;
    const bool added = mergeNewest(page, newestBefore, QStringLiteral("caught up"));
    Q_EMIT changed();
    m_catchUp.finished();
    if (added)
        fireAndForget(markRead(), log);
    co_await loadReceipts();
}

bool ChatRoomModel::mergeNewest(const MessagePage& page, qint64 newestBefore, const QString& what) {
    const NewestPageMerge merge = mergeNewestPage(m_messages, page, newestBefore);
    for (const qint64 id : merge.replaced)
        ++m_revisions[id];
    const bool startsWithPage = !page.messages.isEmpty() && !m_messages.isEmpty() &&
                                m_messages.first().id == page.messages.first().id;
    if (merge.gap || !page.hasMore || startsWithPage)
        m_hasMore = page.hasMore;
    log(QStringLiteral("room %1: %2, %3 new, %4 gone%5")
            .arg(m_roomId)
            .arg(what)
            .arg(merge.added.size())
            .arg(merge.removed.size())
            .arg(merge.gap ? QStringLiteral(", older pages dropped") : QString()));
    return !merge.added.isEmpty();
}

void ChatRoomModel::replaceMessage(const ChatMessage& message) {
    bool found = false;
    for (auto& entry : m_messages) {
        if (entry.id == message.id) {
            entry = message;
            found = true;
        }
    }
    if (!found)
        return;
    ++m_revisions[message.id];
    Q_EMIT changed();
}

void ChatRoomModel::subscribeRealtime() {
    if (m_subscribed)
        return;
    m_subscribed = true;
    auto& live = m_container.read(liveSyncProvider);
    QObject::disconnect(m_listener);
    m_listener =
        connect(&live, &LiveSyncService::eventArrived, this, &ChatRoomModel::handleRealtime);
    // Events sent while the connection was down (or the machine slept) are gone.
    connect(&live, &LiveSyncService::resumed, this, &ChatRoomModel::catchUp);
    // A new session (signing in again) has a new connection: hold the room on it too.
    connect(&live, &LiveSyncService::realtimeChanged, this, [this](RealtimeService* realtime) {
        m_channel.reset();
        if (realtime)
            fireAndForget(holdChannel(), log);
    });
    fireAndForget(holdChannel(), log);
}

QCoro::Task<> ChatRoomModel::holdChannel() {
    RealtimeService* realtime = m_container.read(liveSyncProvider).realtime();
    if (!realtime)
        co_return;
    QPointer<ChatRoomModel> self(this);
    RealtimeSubscription hold = co_await realtime->subscribeRoom(m_roomId);
    if (!self)
        co_return; // the hold goes at once
    m_channel = std::move(hold);
}

void ChatRoomModel::handleRealtime(LiveEventKind kind, const RealtimeEvent& event) {
    // The channel name as a whole: room 1 must not take the events of room 12.
    if (event.channel != RealtimeChannels::room(m_roomId))
        return;
    QString error;
    const RoomEventEffect effect = applyRoomEvent(m_messages, kind, event.data, &error);
    if (!error.isEmpty())
        log(QStringLiteral("room %1: malformed %2 dropped: %3")
                .arg(m_roomId)
                .arg(event.event, error));
    switch (effect.kind) {
    case RoomEventEffect::Kind::None:
        return;
    case RoomEventEffect::Kind::Replaced:
        ++m_revisions[effect.messageId];
        break;
    case RoomEventEffect::Kind::Appended:
    case RoomEventEffect::Kind::Removed:
        break;
    }
    Q_EMIT changed();
    if (effect.kind == RoomEventEffect::Kind::Appended) {
        fireAndForget(markRead(), log);
        fireAndForget(loadReceipts(), log);
    }
}

} // namespace velmio
