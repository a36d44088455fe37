// Soak run: the whole program (its window on Qt's offscreen platform) signed in and left open
// in the busiest room while the local server's demo activity posts, reacts and types, for
// N minutes; then, against a quiet server, left alone for M more minutes.
//
//   bench_soak [busy minutes, default 30] [idle minutes, default 2]
//
// Prints `name value unit` lines: resident memory after the warm-up (the first tenth of the
// busy time, at least 30 seconds) and at the end, its growth (goal: below 5 %), and the CPU
// of this process while busy and while idle, shown and then hidden (goal: below 0.5 % of a
// core).
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Runs the event loop for the given time, as the program's own loop would: it sleeps until an
// event or a timer is due. (QTest::qWait polls every 10 ms, which alone costs about a per cent
// of a core and would hide the program's own idle figure.)
void run(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// One program in its window: signed in as alice, the tenant chosen, the general room open.
class Program {
public:
    Program(test::DevServerFixture& server, const QString& sockets)
        : m_container(server.clientConfig()) {
        test::HeadlessSignIn::install(m_container, QStringLiteral("alice@velmio.test"), sockets);
        m_container.read(authServiceProvider).setLimits({20s, 3s});
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VelmioApp(m_container, &m_window));
        m_window.resize(1100, 720);
        m_window.show();
    }

    bool openBusiestRoom(test::DevServerFixture& server) {
        QPushButton* login = nullptr;
        if (!test::waitUntil(
                [&] { return (login = test::shownChild<QPushButton>(m_window, "loginButton")); },
                30s))
            return false;
        QTest::mouseClick(login, Qt::LeftButton);
        QWidget* tile = nullptr;
        if (!test::waitUntil(
                [&] { return (tile = test::shownChild<QWidget>(m_window, "tenantTile-velmio")); },
                30s))
            return false;
        QTest::mouseClick(tile, Qt::LeftButton);
        const QString bob = server.signIn(QStringLiteral("bob@velmio.test"));
        qint64 general = 0;
        for (const auto& room : server.request("GET", "/api/mobile/velmio/rooms", bob)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("name")].toString() == QStringLiteral("全体"))
                general = room[QStringLiteral("id")].toInteger();
        }
        QWidget* row = nullptr;
        const QString rowName = QStringLiteral("roomRow-%1").arg(general);
        if (!test::waitUntil([&] { return (row = test::shownChild(m_window, rowName)); }, 30s))
            return false;
        QTest::mouseClick(row, Qt::LeftButton);
        return test::waitUntil(
            [&] {
                auto* screen = test::shownChild<ChatScreen>(m_window, QStringLiteral("ChatScreen"));
                return screen && !screen->model()->isLoading() && screen->model()->isLive();
            },
            30s);
    }

    // Closing the window only hides the program; it stays signed in and live.
    void hide() { m_window.hide(); }

private:
    ProviderContainer m_container;
    QWidget m_window;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const double busyMinutes = argc > 1 ? QByteArray(argv[1]).toDouble() : 30.0;
    const double idleMinutes = argc > 2 ? QByteArray(argv[2]).toDouble() : 2.0;
    const auto busy = std::chrono::milliseconds(qint64(busyMinutes * 60'000));
    const auto idle = std::chrono::milliseconds(qint64(idleMinutes * 60'000));
    // A run shorter than a minute still measures something after its warm-up.
    const auto warmUp = std::min<std::chrono::milliseconds>(
        std::max<std::chrono::milliseconds>(30s, busy / 10), busy / 2);
    applyAppTheme(application, buildAppTheme());

    test::KeyringFixture keyring(test::KeyringFixture::Mode::EmptyBus);
    QTemporaryDir sockets;
    if (!keyring.start()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(keyring.error()));
        return 1;
    }

    {
        test::DevServerFixture server;
        test::DevServerFixture::Options options;
        options.realtime = true;
        options.extraArguments = {QStringLiteral("--demo-activity")};
        if (!server.start(options)) {
            std::fprintf(stderr, "soak: %s\n", qPrintable(server.errorText()));
            return 1;
        }
        Program program(server, sockets.path());
        if (!program.openBusiestRoom(server)) {
            std::fprintf(stderr, "soak: the room did not open\n");
            return 1;
        }
        run(warmUp);
        const double rssWarm = residentMiB();
        const double cpuStart = cpuSeconds();
        run(busy - warmUp);
        const double rssEnd = residentMiB();
        figure("soak_busy_minutes", busyMinutes, "min");
        figure("soak_rss_after_warmup", rssWarm, "MiB");
        figure("soak_rss_end", rssEnd, "MiB");
        figure("soak_rss_growth", (rssEnd - rssWarm) / rssWarm * 100.0, "%");
        figure("soak_busy_cpu",
               (cpuSeconds() - cpuStart) / (double((busy - warmUp).count()) / 1000.0) * 100.0, "%");
    }
    {
        test::DevServerFixture server;
        test::DevServerFixture::Options options;
        options.realtime = true;
        if (!server.start(options))
            return 1;
        Program program(server, sockets.path());
        if (!program.openBusiestRoom(server))
            return 1;
        run(20s); // the first receipts and list reloads settle
        const double cpuStart = cpuSeconds();
        run(idle);
        figure("soak_idle_minutes", idleMinutes, "min");
        figure("soak_idle_cpu", (cpuSeconds() - cpuStart) / (double(idle.count()) / 1000.0) * 100.0,
               "%");
        program.hide();
        const double hiddenStart = cpuSeconds();
        run(idle);
        figure("soak_idle_hidden_cpu",
               (cpuSeconds() - hiddenStart) / (double(idle.count()) / 1000.0) * 100.0, "%");
    }
    return 0;
}
