/*
 * Holds a signed-in user's realtime subscriptions and turns their events into staleness signals.
 * start subscribes to presence and the user's own channel in the background; holdRooms adds one
 * room subscription per new id, and dropRooms releases all of them. A subscription is kept only if
 * the session still exists when it arrives.
 */
#include "services/live/live_session.h"

#include "core/fire_and_forget.h"
#include "services/realtime/realtime_service.h"

#include <QPointer>

namespace velmio {

namespace {
constexpr LogTag log("[Realtime]");
}

LiveSession::LiveSession(std::unique_ptr<RealtimeService> realtime, qint64 userId, QObject* parent)
    : QObject(parent)
    , m_realtime(std::move(realtime))
    , m_userId(userId) {
    connect(m_realtime.get(), &RealtimeService::eventReceived, this, &LiveSession::onEvent);
    // After a resubscribe, events during the gap may have been missed, so the lists are reloaded.
    connect(m_realtime.get(), &RealtimeService::resubscribed, this, [this] {
        Q_EMIT listsStale();
        Q_EMIT resumed();
    });
}

LiveSession::~LiveSession() = default;

void LiveSession::start() {
    fireAndForget(holdPresence(), log);
    fireAndForget(holdOwnChannel(), log);
}

QCoro::Task<> LiveSession::holdPresence() {
    QPointer self(this);
    RealtimeSubscription online = co_await m_realtime->subscribeOnline();
    if (self)
        m_online = std::move(online);
}

QCoro::Task<> LiveSession::holdOwnChannel() {
    QPointer self(this);
    RealtimeSubscription own = co_await m_realtime->subscribeUser(m_userId);
    if (!self)
        co_return;
    m_own = std::move(own);
    // Unread changes from before the channel was live would go unseen until the next event.
    Q_EMIT listsStale();
}

void LiveSession::holdRooms(const QList<Room>& rooms) {
    for (const Room& room : rooms) {
        if (m_rooms.contains(room.id))
            continue;
        // An empty placeholder goes in first, so a repeat call before the subscribe finishes does
        // not subscribe again.
        m_rooms.emplace(room.id, RealtimeSubscription());
        fireAndForget(holdRoom(room.id, m_roomGeneration), log);
    }
}

QCoro::Task<> LiveSession::holdRoom(qint64 roomId, int generation) {
    QPointer self(this);
    RealtimeSubscription room = co_await m_realtime->subscribeRoom(roomId);
    // Rooms dropped meanwhile let their hold go here.
    if (!self || generation != m_roomGeneration)
        co_return;
    if (auto it = m_rooms.find(roomId); it != m_rooms.end())
        it->second = std::move(room);
}

void LiveSession::dropRooms() {
    // Example: room 5 subscribes under generation 0; dropRooms raises it to 1, so when that
    // subscribe returns, 0 != 1 and it is discarded, even if room 5 was held again since.
    ++m_roomGeneration;
    m_rooms.clear();
}

QList<qint64> LiveSession::heldRoomIds() const {
    QList<qint64> ids;
    for (const auto& [id, subscription] : m_rooms)
        ids.append(id);
    return ids;
}

QCoro::Task<> LiveSession::end() {
    co_await m_realtime->disconnect();
}

void LiveSession::onEvent(const RealtimeEvent& event) {
    const LiveEventKind kind = classifyLiveEvent(event.event);
    // Every event, Other included, reaches eventArrived; TenantUnreadChanged also emits both
    // listsStale and tenantsStale.
    Q_EMIT eventArrived(kind, event);
    if (reloadsLists(kind))
        Q_EMIT listsStale();
    if (refreshesTenants(kind))
        Q_EMIT tenantsStale();
}

} // namespace velmio
