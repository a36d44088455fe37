#pragma once

#include "screens/rooms/conversation_row.h"
#include "screens/rooms/list_screen_frame.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace velmio {

class AppRouter;
class ProviderContainer;
struct Room;

// The group rooms of the chosen tenant in the narrow layout ("/rooms"); the welcome pane
// in the wide one. Both lists are fetched afresh whenever it is shown.
class RoomsScreen : public ListScreenFrame {
    Q_OBJECT
public:
    RoomsScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~RoomsScreen() override;

    // What the list shows of a room at `now`.
    static ConversationRowData rowFor(const Room& room, const QDateTime& now);
    // The rooms the list shows: the group rooms, in the server's order.
    static QList<Room> groupRooms(const QList<Room>& rooms);

private:
    void render();

    struct Sources;
    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    std::unique_ptr<Sources> m_sources;
};

} // namespace velmio
