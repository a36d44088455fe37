/*
 * Hands one room's member names to the current realtime connection whenever the room detail
 * changes or a new connection appears.
 */
#include "services/live/room_members_feed.h"

#include "container/provider_container.h"
#include "providers/tenant_data_providers.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

RoomMembersFeed::RoomMembersFeed(ProviderContainer& container, LiveSyncService& live, qint64 roomId,
                                 QObject* parent)
    : QObject(parent)
    , m_live(live)
    , m_roomId(roomId)
    , m_detail(container.watch(roomDetailProvider(roomId))) {
    m_detail.onChange(this, [this] { handOver(); });
    connect(&m_live, &LiveSyncService::realtimeChanged, this, [this] { handOver(); });
    // Runs once now for a detail or connection that is already there.
    handOver();
}

void RoomMembersFeed::handOver() {
    RealtimeService* realtime = m_live.realtime();
    // Nothing happens while signed out or once the watch has ended.
    if (!realtime || !m_detail.alive())
        return;
    // A failed load keeps the last list it had; with none, nobody shows as typing.
    const auto& detail = m_detail.value().value();
    if (!detail)
        return;
    // Keyed by member id; a duplicate id keeps the last name.
    QHash<qint64, QString> names;
    names.reserve(detail->members.size());
    for (const RoomMember& member : detail->members)
        names.insert(member.id, member.name);
    realtime->setRoomMembers(m_roomId, std::move(names));
}

} // namespace velmio
