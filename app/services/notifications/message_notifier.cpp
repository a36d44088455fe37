/*
 * Connects live message events to desktop notifications. Each MessageSent event runs in its own
 * coroutine, with a context built fresh from the auth state and the watched room and DM lists.
 * After that, focus and the current route decide whether the host is asked to show the
 * notification.
 */
#include "services/notifications/message_notifier.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/session_providers.h"
#include "services/live/live_sync_service.h"
#include "services/notifications/desktop_notification_rules.h"
#include "services/notifications/desktop_notifier.h"

namespace velmio {

namespace {
constexpr LogTag log("[Notify]");
}

MessageNotifier::MessageNotifier(ProviderContainer& container, LocationSource location,
                                 LiveSyncService* events, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_location(std::move(location))
    , m_rooms(container.watch(roomsProvider))
    , m_dms(container.watch(dmListProvider)) {
    // Without an event source, the object only serves direct calls to
    // maybeShowDesktopNotification.
    if (!events)
        return;
    connect(events, &LiveSyncService::eventArrived, this,
            [this](LiveEventKind kind, const RealtimeEvent& event) {
                if (kind == LiveEventKind::MessageSent)
                    fireAndForget(maybeShowDesktopNotification(event), log);
            });
}

MessageNotifier::~MessageNotifier() = default;

DesktopNotificationContext MessageNotifier::context() const {
    DesktopNotificationContext context;
    const auto user = m_container.read(authStateProvider).snapshot().user;
    if (user) {
        context.me = user->id;
        context.doNotDisturb = user->isInDnd();
    }
    // Rooms come first, then DMs. A list that has not loaded adds nothing, so its rooms fall back
    // to level "all".
    for (const auto* list : {&m_rooms.value(), &m_dms.value()}) {
        if (list->value())
            context.rooms += *list->value();
    }
    return context;
}

// The event is taken by value, so its data survives the suspension at isFocused.
QCoro::Task<> MessageNotifier::maybeShowDesktopNotification(RealtimeEvent event) {
    const auto pending = desktopNotificationFor(event.data, context());
    if (!pending)
        co_return;
    const QString location = m_location ? m_location() : QString();
    const MethodChannel& notify = m_container.read(hostChannelsProvider).notify;
    // The await below can outlive this object. The guard stops the work afterwards if the notifier
    // was destroyed.
    QPointer<MessageNotifier> self(this);
    const bool focused = co_await DesktopNotifier::isFocused(notify);
    if (!self || isLookingAtRoom(*pending, focused, location))
        co_return;
    const DesktopNotification& shown = pending->notification;
    fireAndForget(
        DesktopNotifier::show(notify, shown.title, shown.body, shown.iconUrl, shown.payload), log);
}

} // namespace velmio
