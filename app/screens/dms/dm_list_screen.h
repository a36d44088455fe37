#pragma once

#include "screens/rooms/conversation_row.h"
#include "screens/rooms/list_screen_frame.h"

#include <QPointer>
#include <QSet>

#include <memory>

namespace velmio {

class AppRouter;
class ProviderContainer;
struct Room;

// The user's DMs, group DMs and self DM in the narrow layout ("/dm"), in the server's
// order; the welcome pane in the wide one. Fetched afresh whenever it is shown.
class DmListScreen : public ListScreenFrame {
    Q_OBJECT
public:
    DmListScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~DmListScreen() override;

    // What the list shows of a DM at `now`, with the users online.
    static ConversationRowData rowFor(const Room& dm, const QSet<qint64>& online,
                                      const QDateTime& now);

private:
    void render();

    struct Sources;
    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    std::unique_ptr<Sources> m_sources;
};

} // namespace velmio
