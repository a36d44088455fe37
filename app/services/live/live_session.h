#pragma once

#include "models/room.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_subscription.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <map>
#include <memory>

namespace velmio {

class RealtimeService;

// One signed-in user's live connection and what it holds: the user's own channel, the
// presence channel and the channel of every listed room, each once. It classifies each
// server event once and says when the lists or the tenants went stale: on message and
// unread events, once the own channel is live and after every reconnection (events sent
// while nobody listened are gone).
class LiveSession : public QObject {
    Q_OBJECT
public:
    LiveSession(std::unique_ptr<RealtimeService> realtime, qint64 userId,
                QObject* parent = nullptr);
    ~LiveSession() override;

    qint64 userId() const { return m_userId; }
    RealtimeService* realtime() const { return m_realtime.get(); }

    // Subscribes the own and the presence channel.
    void start();
    // Holds the channel of every room not held yet; rooms that leave the lists stay held
    // until `dropRooms`.
    void holdRooms(const QList<Room>& rooms);
    // Leaves the rooms of a tenant that is no longer chosen.
    void dropRooms();
    QList<qint64> heldRoomIds() const;

    // Disconnects for good (sign-out); always completes.
    QCoro::Task<> end();

Q_SIGNALS:
    void eventArrived(velmio::LiveEventKind kind, const velmio::RealtimeEvent& event);
    void listsStale();
    void tenantsStale();
    // The connection was lost and is back with its channels: what its events would have
    // changed while it was down must be read again.
    void resumed();

private:
    QCoro::Task<> holdOwnChannel();
    QCoro::Task<> holdPresence();
    QCoro::Task<> holdRoom(qint64 roomId, int generation);
    void onEvent(const RealtimeEvent& event);

    // Declared first, so the handles below go before the service they hold channels of.
    std::unique_ptr<RealtimeService> m_realtime;
    qint64 m_userId;
    RealtimeSubscription m_own;
    RealtimeSubscription m_online;
    // An empty handle stands for a room whose subscription is on its way.
    std::map<qint64, RealtimeSubscription> m_rooms;
    int m_roomGeneration = 0;
};

} // namespace velmio
