#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/room_detail.h"

#include <QObject>

namespace velmio {

class LiveSyncService;
class ProviderContainer;

// Hands an open room's members, as its detail loads them, to the live connection's typing
// state: a typing notice names its sender only by the sender's own claim, so the typing
// line shows members alone and under the names the member list gives. The room screen
// holds one while the room is open; it hands the list again to the connection of a new
// session and after every reload of the detail.
class RoomMembersFeed : public QObject {
    Q_OBJECT
public:
    RoomMembersFeed(ProviderContainer& container, LiveSyncService& live, qint64 roomId,
                    QObject* parent = nullptr);

    qint64 roomId() const { return m_roomId; }

private:
    void handOver();

    LiveSyncService& m_live;
    qint64 m_roomId;
    Watched<AsyncEntry<RoomDetail>> m_detail;
};

} // namespace velmio
