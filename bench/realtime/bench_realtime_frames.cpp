// Pushes 100,000 realistic frames through decoding and dispatch of the real-time service
// and prints frames per second and the time per frame.
//   bench_realtime_frames [frames]
#include "core/log.h"
#include "services/realtime/realtime_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <ctime>

using namespace velmio;

namespace {

// CPU time of this thread: what the frames cost, whatever else the machine is doing.
qint64 threadCpuNs() {
    // The timespec starts zeroed, and clock_gettime with CLOCK_THREAD_CPUTIME_ID reads the CPU
    // time spent by the calling thread only.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds are widened to 64 bits before multiplying, so runs longer than about 2.1 seconds do
    // not overflow an int.
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The data member is carried as a string holding compact JSON, not as a nested object, so each
// frame wraps one JSON text inside another.
QString frame(const QString& event, const QString& channel, const QJsonObject& data) {
    return compact({{QStringLiteral("event"), event},
                    {QStringLiteral("channel"), channel},
                    {QStringLiteral("data"), compact(data)}});
}

// Message id 100000 + id keeps ids distinct across the run; the author id cycles through 30 to 36
// via id % 7.
QJsonObject message(int id, int room) {
    const QJsonObject user{
        {QStringLiteral("id"), 30 + id % 7},
        {QStringLiteral("name"), QStringLiteral("山田 花子")},
        {QStringLiteral("avatar_url"), QStringLiteral("https://chat.example.com/avatars/30.png")}};
    return {
        {QStringLiteral("id"), 100000 + id},
        {QStringLiteral("room_id"), room},
        {QStringLiteral("user"), user},
        {QStringLiteral("body"), QStringLiteral("@u12 明日の打ち合わせは **10時** からです。資料は "
                                                "https://example.com/doc を見てください。")},
        {QStringLiteral("created_at"), QStringLiteral("2024-05-01T09:30:00.000000Z")},
        {QStringLiteral("edited_at"), QJsonValue::Null},
        {QStringLiteral("attachments"), QJsonArray{}},
        {QStringLiteral("reactions"),
         QJsonArray{QJsonObject{{QStringLiteral("emoji"), QStringLiteral("👍")},
                                {QStringLiteral("count"), 2},
                                {QStringLiteral("user_ids"), QJsonArray{30, 31}}}}},
        {QStringLiteral("reply_count"), 0}};
}

// A mix like a busy tenant's: mostly messages, then typing, reactions, status and members.
QStringList buildFrames(int count) {
    QStringList frames;
    // Reserving up front keeps list growth out of the set-up, though only the dispatch loop is
    // timed.
    frames.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Rooms cycle through 1 to 40, so i = 41 goes to room 2 on channel "private-room.2".
        const int room = 1 + i % 40;
        const QString channel = QStringLiteral("private-room.") + QString::number(room);
        // Each block of ten frames holds four messages, two typing frames, one reaction, one
        // status, one unread change and one pong, so 100,000 frames include 40,000 messages.
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            frames.append(frame(QStringLiteral("message.sent"), channel,
                                {{QStringLiteral("message"), message(i, room)}}));
            break;
        case 4:
        case 5:
            frames.append(frame(QStringLiteral("client-typing"), channel,
                                {{QStringLiteral("user_id"), 30 + i % 50},
                                 {QStringLiteral("user_name"), QStringLiteral("佐藤")}}));
            break;
        case 6:
            frames.append(
                frame(QStringLiteral("reaction.toggled"), channel,
                      {{QStringLiteral("message_id"), 100000 + i},
                       {QStringLiteral("reactions"),
                        QJsonArray{QJsonObject{{QStringLiteral("emoji"), QStringLiteral("🎉")},
                                               {QStringLiteral("count"), 1},
                                               {QStringLiteral("user_ids"), QJsonArray{31}}}}}}));
            break;
        case 7:
            // The device id ends in i % 4 padded to two digits (00 to 03), giving four devices;
            // the user is away when i % 3 == 0.
            frames.append(frame(
                QStringLiteral("client-status"), QStringLiteral("presence-online"),
                {{QStringLiteral("user_id"), 30 + i % 50},
                 {QStringLiteral("device_id"), QStringLiteral("0123456789abcdef0123456789abcd%1")
                                                   .arg(i % 4, 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("away"), i % 3 == 0}}));
            break;
        case 8:
            frames.append(frame(QStringLiteral("App\\Events\\Chat\\TenantUnreadChanged"),
                                QStringLiteral("private-user.12"),
                                {{QStringLiteral("tenant_code"), QStringLiteral("acme")}}));
            break;
        default:
            // The pong is written by hand with no channel, and its data is an object rather than a
            // string.
            frames.append(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
            break;
        }
    }
    return frames;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // With no argument the run uses 100,000 frames.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100'000;
    // Turning off stderr logging keeps any log lines the service writes off the terminal while it
    // is timed.
    logging::setStderrEnabled(false);

    // The service gets a default configuration and a coroutine callback that always returns no
    // value, so nothing here reaches a server.
    RealtimeService service(
        AppConfig{},
        [](QString, QString) -> QCoro::Task<std::optional<QJsonValue>> { co_return std::nullopt; });
    // User 12 matches the private-user.12 channel used by the unread-change frames.
    service.setUserId(12);
    qint64 events = 0;
    qint64 typing = 0;
    // Only dispatched events whose data has at least one member are counted.
    QObject::connect(&service, &RealtimeService::eventReceived, &app,
                     [&](const RealtimeEvent& event) { events += event.data.size() > 0 ? 1 : 0; });
    QObject::connect(&service, &RealtimeService::typingChanged, &app, [&](qint64) { ++typing; });

    const QStringList frames = buildFrames(count);
    // QString::size counts UTF-16 code units, so the printed average is in characters, not bytes.
    qint64 bytes = 0;
    for (const QString& text : frames)
        bytes += text.size();

    QElapsedTimer timer;
    timer.start();
    // Both clocks bracket only the handleFrame loop; building the frames and counting their size
    // stay outside the measurement.
    const qint64 cpuStart = threadCpuNs();
    for (const QString& text : frames)
        service.handleFrame(text);
    const qint64 cpuNs = threadCpuNs() - cpuStart;
    const qint64 elapsedNs = timer.nsecsElapsed();

    const double seconds = static_cast<double>(elapsedNs) / 1e9;
    const double cpuSeconds = static_cast<double>(cpuNs) / 1e9;
    std::printf("frames: %d (average %lld characters)\n", count,
                static_cast<long long>(bytes / count));
    // The away count is read once, after every frame has been handled.
    std::printf("events dispatched: %lld, typing changes: %lld, away users: %lld\n",
                static_cast<long long>(events), static_cast<long long>(typing),
                static_cast<long long>(service.currentAwayUsers().size()));
    // For example, 100,000 frames in 0.5 s print 500.0 ms, 200000 frames/s and 5.00 us per frame.
    std::printf("wall time: %.1f ms, %.0f frames/s, %.2f us per frame\n", seconds * 1e3,
                count / seconds, seconds * 1e6 / count);
    std::printf("cpu time:  %.1f ms, %.0f frames/s, %.2f us per frame\n", cpuSeconds * 1e3,
                count / cpuSeconds, cpuSeconds * 1e6 / count);
    return 0;
}
