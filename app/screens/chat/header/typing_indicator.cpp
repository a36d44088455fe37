/*
 * The label sets up its look, its timer and the room's member feed, then follows the live sync
 * service. `follow` swaps the typing listener whenever the realtime service changes. `refresh`
 * reads the room's typists minus the signed-in user, updates the text and the visibility,
 * announces changes, and keeps the timer running only while text is shown.
 */
#include "screens/chat/header/typing_indicator.h"

#include "container/provider_container.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/session_providers.h"
#include "screens/chat/header/chat_header_rules.h"
#include "services/live/live_sync_service.h"
#include "services/live/room_members_feed.h"
#include "services/realtime/realtime_service.h"
#include "theme/app_theme.h"
#include "widgets/accessible_role.h"

namespace velmio {

TypingIndicator::TypingIndicator(ProviderContainer& container, qint64 roomId, QWidget* parent)
    : QLabel(parent)
    , m_container(container)
    , m_roomId(roomId) {
    setObjectName(QStringLiteral("typingIndicator"));
    // No fixed name: a screen reader reads the line's own text, who types.
    QFont font = appTheme().font(TextRole::Small);
    font.setItalic(true);
    setFont(font);
    setProperty("role", QStringLiteral("muted"));
    setContentsMargins(16, 2, 16, 2);
    m_refresh.setInterval(refreshEvery);
    connect(&m_refresh, &QTimer::timeout, this, &TypingIndicator::refresh);
    auto& live = container.read(liveSyncProvider);
    // Typing notices count only for the room's members, so the line keeps them handed over
    // while it lives.
    new RoomMembersFeed(container, live, roomId, this);
    connect(&live, &LiveSyncService::realtimeChanged, this, &TypingIndicator::follow);
    follow(live.realtime());
}

void TypingIndicator::follow(RealtimeService* realtime) {
    // The old service's listener is dropped first so it can no longer trigger refreshes. On the
    // first call the handle is empty and nothing is disconnected.
    disconnect(m_listener);
    m_realtime = realtime;
    if (realtime) {
        m_listener = connect(realtime, &RealtimeService::typingChanged, this, [this](qint64 id) {
            // Typing events for other rooms are ignored.
            if (id == m_roomId)
                refresh();
        });
    }
    refresh();
}

void TypingIndicator::refresh() {
    const auto snapshot = m_container.read(authStateProvider).snapshot();
    // With no signed-in user, no one is left out of the line.
    const auto selfId = snapshot.user ? std::optional<qint64>(snapshot.user->id) : std::nullopt;
    const QString text =
        m_realtime ? typingLineText(m_realtime->typingUsersForRoom(m_roomId), selfId) : QString();
    const bool changed = text != this->text();
    setText(text);
    setVisible(!text.isEmpty()); // takes no space while nobody types
    // The text is announced only when it changes, so the one-second ticks do not repeat it.
    if (changed)
        announceLiveText(this);
    // The timer is started only if it is not running, so each tick does not restart the interval.
    if (text.isEmpty())
        m_refresh.stop();
    else if (!m_refresh.isActive())
        m_refresh.start();
}

} // namespace velmio
