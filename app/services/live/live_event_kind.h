#pragma once

#include <QString>

namespace velmio {

// What a server event means to the program. The server names each event either briefly
// ("message.sent") or by its class ("App\Events\Chat\MessageSent"); both name one kind.
enum class LiveEventKind {
    Other,
    MessageSent,
    MessageUpdated,
    MessageDeleted,
    ReactionToggled,
    PinToggled,
    TenantUnreadChanged,
};

// Classifies by the end of the name, so any prefix the server adds keeps the kind.
LiveEventKind classifyLiveEvent(const QString& name);

// Messages that arrive or go, and unread changes, make the room and DM lists stale.
bool reloadsLists(LiveEventKind kind);
// An unread change may concern another tenant: the account's tenants are read again.
bool refreshesTenants(LiveEventKind kind);

} // namespace velmio
