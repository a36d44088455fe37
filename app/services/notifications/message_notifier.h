#pragma once

#include "container/watched.h"
#include "providers/tenant_data_providers.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/realtime_event.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace velmio {

class LiveSyncService;
class ProviderContainer;
struct DesktopNotificationContext;

// Raises a desktop notification for each new message of another user, unless the user does
// not want one for that room or is looking at it. It lives as long as the desktop shell.
class MessageNotifier : public QObject {
    Q_OBJECT
public:
    using LocationSource = std::function<QString()>;

    // Listens to `events` (when given) for new messages; `location` tells which screen the
    // router shows.
    MessageNotifier(ProviderContainer& container, LocationSource location, LiveSyncService* events,
                    QObject* parent = nullptr);
    ~MessageNotifier() override;

    // Judges one server event on its own; completes once the host has been asked.
    QCoro::Task<> maybeShowDesktopNotification(RealtimeEvent event);

private:
    DesktopNotificationContext context() const;

    ProviderContainer& m_container;
    LocationSource m_location;
    Watched<decltype(roomsProvider)::EntryType> m_rooms;
    Watched<decltype(dmListProvider)::EntryType> m_dms;
};

} // namespace velmio
