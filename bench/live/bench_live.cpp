// Live: the time from another user's message frame arriving at the program to its row painted
// in the open room. The whole program runs in its window (Qt's offscreen platform), signed in as
// alice in the general room; bob posts N messages one after another, each once the previous one
// is painted.
//
//   bench_live [messages, default 40]
//
// Prints `name value unit` lines: the median and the 95th percentile (goal: within one 60 Hz
// frame, 16.7 ms). The paint counts once it has finished: the time is taken by a zero timer the
// viewport's paint event posts, so it is an upper bound.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "keyring_fixture.h"
#include "providers/realtime_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/realtime_service.h"
#include "signed_in_window.h"
#include "wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Notes when the frame of a room's new message arrives and when the timeline has painted a
// row more than before it.
class FrameToPaint : public QObject {
public:
    FrameToPaint(TimelineView* view, QString channel)
        : m_view(view)
        , m_channel(std::move(channel)) {
        m_view->viewport()->installEventFilter(this);
        m_clock.start();
    }

    void expect() {
        m_rowsBefore = m_view->rowCount();
        m_arrived = -1;
        m_painted = -1;
    }
    void frame(const RealtimeEvent& event) {
        if (m_arrived < 0 && event.channel == m_channel &&
            classifyLiveEvent(event.event) == LiveEventKind::MessageSent)
            m_arrived = m_clock.nsecsElapsed();
    }
    bool done() const { return m_painted >= 0; }
    double millis() const { return double(m_painted - m_arrived) / 1e6; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_arrived >= 0 && m_painted < 0 &&
            m_view->rowCount() > m_rowsBefore) {
            QTimer::singleShot(0, this, [this] {
                if (m_painted < 0)
                    m_painted = m_clock.nsecsElapsed();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TimelineView* m_view;
    QString m_channel;
    QElapsedTimer m_clock;
    int m_rowsBefore = 0;
    qint64 m_arrived = -1;
    qint64 m_painted = -1;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 40;

    test::SignedInWindow parts;
    if (!parts.start()) {
        std::fprintf(stderr, "live: %s\n", qPrintable(parts.errorText()));
        return 1;
    }
    test::DevServerFixture& server = parts.server();
    ProviderContainer container(server.clientConfig());
    parts.prepare(container);
    QWidget window;
    test::SignedInWindow::show(container, window);
    if (!test::SignedInWindow::signIn(window)) {
        std::fprintf(stderr, "live: sign-in did not finish\n");
        return 1;
    }
    const QString bob = server.signIn(QStringLiteral("bob@velmio.test"));
    const qint64 general = server.roomNamed(QStringLiteral("velmio"), bob, QStringLiteral("全体"));
    ChatScreen* screen = test::SignedInWindow::openRoom(window, general);
    if (!screen || !test::waitUntil([&] { return screen->model()->isLive(); }, 30s)) {
        std::fprintf(stderr, "live: the room did not open live\n");
        return 1;
    }
    RealtimeService* realtime = container.read(liveSyncProvider).realtime();
    FrameToPaint probe(screen->timeline(), QStringLiteral("private-room.%1").arg(general));
    QObject::connect(realtime, &RealtimeService::eventReceived, &probe,
                     [&probe](const RealtimeEvent& event) { probe.frame(event); });

    QList<double> times;
    for (int i = 0; i < count; ++i) {
        probe.expect();
        const auto posted = server.request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general), bob,
            {{QStringLiteral("body"), QStringLiteral("ライブ %1 **太字** と `コード`").arg(i)}});
        if (posted.status != 201 || !test::waitUntil([&] { return probe.done(); }, 10s)) {
            std::fprintf(stderr, "live: message %d was not painted\n", i);
            return 1;
        }
        times << probe.millis();
    }
    std::sort(times.begin(), times.end());
    figure("live_frame_to_paint", times.at(times.size() / 2), "ms");
    figure("live_frame_to_paint_p95",
           times.at(std::min<qsizetype>(times.size() - 1, times.size() * 95 / 100)), "ms");
    return 0;
}
