// A room's messages in the outbox: written while the server could not take them.
#include "screens/chat/chat_room_model.h"

#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/outbox_providers.h"
#include "providers/realtime_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "services/realtime/realtime_service.h"

namespace velmio {

void ChatRoomModel::followOutbox() {
    auto& outbox = m_container.read(outboxProvider);
    connect(&outbox, &Outbox::changed, this, [this](qint64 roomId) {
        if (roomId == m_roomId)
            Q_EMIT changed();
    });
    connect(&outbox, &Outbox::sent, this, [this](qint64 roomId, const ChatMessage& message) {
        if (roomId == m_roomId)
            takeSent(message);
    });
}

QList<OutboxEntry> ChatRoomModel::outgoing() const {
    const auto key = currentStoreKey(m_container);
    return key ? m_container.read(outboxProvider).entriesOf(*key, m_roomId) : QList<OutboxEntry>();
}

// A message waits behind those written before it, and while the live connection is known to
// be down it waits at once rather than behind a connection attempt of the user's own.
bool ChatRoomModel::shouldQueue() const {
    const auto key = currentStoreKey(m_container);
    if (!key)
        return false;
    if (m_container.read(outboxProvider).hasWaiting(*key))
        return true;
    const auto* live = liveSyncProvider.find(m_container);
    const RealtimeService* realtime = live ? live->value().realtime() : nullptr;
    return realtime && !realtime->isConnected();
}

void ChatRoomModel::queue(const QString& body, std::optional<qint64> quotedId, bool attempted) {
    const auto key = currentStoreKey(m_container);
    if (!key)
        return;
    // The delivery lives with the live data; reading it here starts it where nothing has yet.
    m_container.read(outboxDeliveryProvider);
    m_container.read(outboxProvider).add(*key, m_roomId, body, quotedId, attempted);
}

ChatMessage ChatRoomModel::outgoingMessage(const OutboxEntry& entry) const {
    ChatMessage message;
    message.id = -entry.localId;
    message.chatRoomId = m_roomId;
    message.body = entry.body;
    message.createdAt = entry.writtenAt;
    if (const auto user = m_container.read(authStateProvider).snapshot().user) {
        message.userId = user->id;
        message.user = MessageUser{user->name, user->avatarUrl};
    }
    if (entry.quotedId) {
        if (const auto quoted = messageById(*entry.quotedId))
            message.quotedMessage = QuotedMessage{quoted->body, quoted->user};
    }
    return message;
}

void ChatRoomModel::retryOutgoing(qint64 localId) {
    if (const auto key = currentStoreKey(m_container)) {
        m_container.read(outboxDeliveryProvider);
        m_container.read(outboxProvider).retry(*key, localId);
    }
}

void ChatRoomModel::discardOutgoing(qint64 localId) {
    if (const auto key = currentStoreKey(m_container))
        m_container.read(outboxProvider).remove(*key, localId);
}

} // namespace velmio
