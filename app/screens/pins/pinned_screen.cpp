/*
 * Lists a room's pinned messages as cards on a ToolPage and redraws them on every change of the
 * watched pinned-messages entry. Each card shows the author's picture and name, up to three lines
 * of the body and the pin time. Pressing a card records the message as the one to focus, then
 * routes to the room; the back arrow routes to the room without that request.
 */
#include "screens/pins/pinned_screen.h"

#include "container/provider_container.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "screens/search/short_date_time.h"
#include "widgets/user_avatar.h"

#include <QVBoxLayout>

namespace velmio {

PinnedScreen::PinnedScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                           QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_roomId(roomId)
    , m_pins(container.watch(pinnedMessagesProvider(roomId))) {
    setObjectName(QStringLiteral("PinnedScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ToolPage(
        {QStringLiteral("ピン留め"), QStringLiteral("ピン留めされたメッセージはありません")}, this);
    layout->addWidget(m_page);
    connect(m_page, &ToolPage::backRequested, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/rooms/%1").arg(m_roomId));
    });
    m_pins.onChange(this, [this] { refresh(); });
    refresh();
}

void PinnedScreen::refresh() {
    const auto state = m_pins.value();
    // The busy page shows only before any value has arrived. An error is shown even when an
    // earlier value is still held.
    if (state.isLoading() && !state.hasValue())
        return m_page->showLoading();
    if (state.hasError())
        return m_page->showError(state.errorText());
    const QList<ChatMessage> pins = state.valueOr({});
    if (pins.isEmpty())
        return m_page->showEmpty();
    QList<QWidget*> cards;
    for (const ChatMessage& message : pins) {
        // A message without a user gets an empty name and an avatar without a picture address.
        const QString name = message.user ? message.user->name : QString();
        auto* avatar = new UserAvatar(
            {.name = name,
             .avatarUrl = message.user ? message.user->avatarUrl.value_or(QString()) : QString(),
             .size = 36});
        auto* card = new ToolCard(
            {.leading = avatar,
             .title = name,
             .subtitle = message.body.value_or(QString()),
             .subtitleLines = 3,
             .trailing = message.pinnedAt ? shortDateTime(*message.pinnedAt) : QString()});
        connect(card, &ToolCard::clicked, this, [this, id = message.id] { open(id); });
        cards << card;
    }
    m_page->showCards(cards);
}

void PinnedScreen::open(qint64 messageId) {
    // The room screen takes the request once and scrolls to the message.
    m_container.set(pendingFocusMessageProvider, std::optional<qint64>(messageId));
    // The focus request is set before the route changes, so it is already in place when the room
    // opens.
    if (m_router)
        m_router->go(QStringLiteral("/rooms/%1").arg(m_roomId));
}

} // namespace velmio
