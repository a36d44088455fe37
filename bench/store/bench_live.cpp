// Live: the time from a message's frame arriving on the WebSocket to the first paint of the
// open room's rows with that message in them (goal: within one 60 Hz frame, 16.7 ms). The
// program's services signed in to the local server with realtime, the room's screen on Qt's
// offscreen platform; another user posts N messages, one at a time.
//   bench_live [messages, default 30]
#include "container/provider_container.h"
#include "providers/realtime_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_service.h"
#include "signed_in_session.h"
#include "theme/app_theme.h"
#include "wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Notes, per message, when the event loop last saw a socket become readable before its frame
// was handled (the frame arriving), and the first paint of the rows with it in them.
class LiveClock : public QObject {
public:
    LiveClock(QWidget* rows, ChatRoomModel* model)
        : m_rows(rows)
        , m_model(model) {
        m_clock.start();
        qApp->installEventFilter(this);
    }

    void frameReceived(const RealtimeEvent& event) {
        const QJsonObject message = event.data.value(QStringLiteral("message")).toObject();
        const qint64 id = message.value(QStringLiteral("id")).toInteger();
        if (id > 0 && !m_arrived.contains(id))
            m_arrived.insert(id, m_lastSocket);
    }
    bool painted(qint64 id) const { return m_painted.contains(id); }
    double milliseconds(qint64 id) const {
        return double(m_painted.value(id) - m_arrived.value(id)) / 1e6;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::SockAct) {
            m_lastSocket = m_clock.nsecsElapsed();
        } else if (event->type() == QEvent::Paint && watched == m_rows) {
            for (auto it = m_arrived.cbegin(); it != m_arrived.cend(); ++it) {
                if (!m_painted.contains(it.key()) && m_model->contains(it.key()))
                    m_painted.insert(it.key(), m_clock.nsecsElapsed());
            }
        }
        return false;
    }

private:
    QWidget* m_rows;
    ChatRoomModel* m_model;
    QElapsedTimer m_clock;
    qint64 m_lastSocket = 0;
    QHash<qint64, qint64> m_arrived;
    QHash<qint64, qint64> m_painted;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyAppTheme(application, buildAppTheme());
    const int messages = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    test::SignedInSession session({.realtime = true});
    if (!session.start()) {
        std::fprintf(stderr, "bench_live: %s\n", qPrintable(session.errorText()));
        return 1;
    }
    const qint64 room = session.roomNamed(QStringLiteral("全体"));
    const QString bob = session.tokenOf(QStringLiteral("bob@velmio.test"));
    ChatScreen screen(session.container(), nullptr, room, std::nullopt);
    screen.resize(900, 700);
    screen.show();
    if (!test::waitUntil([&] { return !screen.model()->isLoading(); }, 15s) ||
        !session.waitUntilLive(room, 15s)) {
        std::fprintf(stderr, "bench_live: the room did not open live\n");
        return 1;
    }
    auto* rows = screen.findChild<QWidget*>(QStringLiteral("timelineRows"));
    LiveClock clock(rows, screen.model());
    RealtimeService* realtime = session.container().read(liveSyncProvider).realtime();
    QObject::connect(realtime, &RealtimeService::eventReceived, &clock,
                     [&clock](const RealtimeEvent& event) { clock.frameReceived(event); });

    std::vector<double> times;
    for (int i = 0; i < messages; ++i) {
        const auto reply = session.server().request(
            "POST", session.path(QStringLiteral("/rooms/%1/messages").arg(room)), bob,
            {{QStringLiteral("body"), QStringLiteral("計測 %1").arg(i)}});
        const qint64 id = reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
        if (id <= 0 || !test::waitUntil([&] { return clock.painted(id); }, 10s)) {
            std::fprintf(stderr, "bench_live: message %d was not painted\n", i);
            return 1;
        }
        times.push_back(clock.milliseconds(id));
    }
    std::sort(times.begin(), times.end());
    std::printf("live_frame_to_paint %.2f ms\n", times[times.size() / 2]);
    std::printf("live_frame_to_paint_max %.2f ms\n", times.back());
    return 0;
}
