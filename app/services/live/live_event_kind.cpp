/*
 * Maps a server event name to its kind through the namings table, matching either the brief name
 * or the class name as a suffix; reloadsLists and refreshesTenants then say what each kind makes
 * stale.
 */
#include "services/live/live_event_kind.h"

#include <array>

namespace velmio {

namespace {

struct Naming {
    const char* brief;
    const char* className;
    LiveEventKind kind;
};

constexpr std::array namings{
    Naming{"message.sent", "MessageSent", LiveEventKind::MessageSent},
    Naming{"message.updated", "MessageUpdated", LiveEventKind::MessageUpdated},
    Naming{"message.deleted", "MessageDeleted", LiveEventKind::MessageDeleted},
    Naming{"reaction.toggled", "ReactionToggled", LiveEventKind::ReactionToggled},
    Naming{"pin.toggled", "PinToggled", LiveEventKind::PinToggled},
    Naming{"tenant.unread.changed", "TenantUnreadChanged", LiveEventKind::TenantUnreadChanged},
};

} // namespace

LiveEventKind classifyLiveEvent(const QString& name) {
    // The first matching entry wins, in table order. Example: "App\Events\Chat\MessageSent" ends
    // with "MessageSent" and gives MessageSent; "message.deleted" gives MessageDeleted.
    for (const Naming& naming : namings) {
        if (name.endsWith(QLatin1String(naming.brief)) ||
            name.endsWith(QLatin1String(naming.className)))
            return naming.kind;
    }
    return LiveEventKind::Other;
}

bool reloadsLists(LiveEventKind kind) {
    return kind == LiveEventKind::MessageSent || kind == LiveEventKind::MessageDeleted ||
           kind == LiveEventKind::TenantUnreadChanged;
}

bool refreshesTenants(LiveEventKind kind) {
    return kind == LiveEventKind::TenantUnreadChanged;
}

} // namespace velmio
