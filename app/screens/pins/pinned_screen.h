#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/chat_message.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velmio {

class AppRouter;
class ProviderContainer;
class ToolPage;

// A room's pinned messages, newest pins as the server orders them; a card leads back to its
// message in the room, which scrolls to it (loading older pages as needed).
class PinnedScreen : public QWidget {
    Q_OBJECT
public:
    PinnedScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                 QWidget* parent = nullptr);

    ToolPage* page() const { return m_page; }

private:
    void refresh();
    void open(qint64 messageId);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    qint64 m_roomId;
    ToolPage* m_page = nullptr;
    Watched<AsyncEntry<QList<ChatMessage>>> m_pins;
};

} // namespace velmio
