// velmio-cli watch: the live connection as JSON lines, for scripting and diagnosis.
#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "commands/realtime_cli_session.h"
#include "terminal_output.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace velmio::cli {

namespace {

// Long option names shared by the parsing in watch and the help entries in registerWatchCommand,
// so both name the same options.
const QString roomOption = QStringLiteral("room");
const QString userOption = QStringLiteral("user");
const QString onlineOption = QStringLiteral("online");
const QString limitOption = QStringLiteral("limit");

// A QSet has no order, so the ids are sorted to make the line the same for the same set: {7, 2, 5}
// prints as [2,5,7].
QJsonArray sortedIds(const QSet<qint64>& ids) {
    QList<qint64> list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    QJsonArray array;
    for (const qint64 id : list)
        array.append(id);
    return array;
}

// Prints one line per change and tells when the wanted number of lines is out.
class WatchPrinter : public QObject {
    Q_OBJECT

public:
    // Each connected signal becomes one JSON line through print. The connections live as long as
    // the printer, which watch keeps on its stack until the command ends.
    WatchPrinter(RealtimeService& realtime, int limit)
        : m_realtime(realtime)
        , m_limit(limit) {
        connect(&realtime, &RealtimeService::eventReceived, this, [this](const RealtimeEvent& e) {
            print({{QStringLiteral("type"), QStringLiteral("event")},
                   {QStringLiteral("channel"), e.channel},
                   {QStringLiteral("event"), e.event},
                   {QStringLiteral("data"), e.data}});
        });
        connect(&realtime, &RealtimeService::onlineUsersChanged, this,
                [this](const QSet<qint64>& online) {
                    print({{QStringLiteral("type"), QStringLiteral("online")},
                           {QStringLiteral("users"), sortedIds(online)}});
                });
        connect(&realtime, &RealtimeService::awayUsersChanged, this,
                [this](const QSet<qint64>& away) {
                    print({{QStringLiteral("type"), QStringLiteral("away")},
                           {QStringLiteral("users"), sortedIds(away)}});
                });
        // The signal carries only the room, so the current typers are read back from the service.
        // Each entry becomes an {id, name} object made from the map's key and value.
        connect(&realtime, &RealtimeService::typingChanged, this, [this](qint64 room) {
            QJsonArray users;
            const auto typing = m_realtime.typingUsersForRoom(room);
            for (auto it = typing.begin(); it != typing.end(); ++it)
                users.append(QJsonObject{{QStringLiteral("id"), it.key()},
                                         {QStringLiteral("name"), it.value()}});
            print({{QStringLiteral("type"), QStringLiteral("typing")},
                   {QStringLiteral("room"), room},
                   {QStringLiteral("users"), users}});
        });
        // Closed streams end the command the same way a reached limit does.
        connect(&realtime, &RealtimeService::streamsClosed, this, &WatchPrinter::finished);
    }

Q_SIGNALS:
    void finished();

private:
    // With m_limit 0 nothing is skipped, and the equality below is never met because m_printed is
    // at least 1 after the increment, so output is unlimited. With a limit of 3, the third line
    // emits finished once and any later change is dropped.
    void print(const QJsonObject& line) {
        if (m_limit > 0 && m_printed >= m_limit)
            return;
        printJson(QJsonDocument(line), QJsonDocument::Compact);
        if (++m_printed == m_limit)
            Q_EMIT finished();
    }

    RealtimeService& m_realtime;
    int m_limit;
    int m_printed = 0;
};

// Parses and checks every option before opening the session, then connects the printer, subscribes
// and waits for finished.
QCoro::Task<QJsonValue> watch(CliContext& context) {
    QList<qint64> rooms;
    for (const QString& room : context.values(roomOption))
        rooms.append(CliContext::toId(room, QStringLiteral("--room")));
    const std::optional<qint64> user = context.idOption(userOption);
    const bool online = context.isSet(onlineOption);
    // Without --limit the value is 0, which WatchPrinter reads as no limit.
    const int limit = context.isSet(limitOption)
                          ? static_cast<int>(CliContext::toId(context.value(limitOption),
                                                              QStringLiteral("--limit")))
                          : 0;
    // A bad command line fails here, before any connection is opened.
    if (rooms.isEmpty() && !user && !online)
        throw UsageError("watch needs --room, --user or --online");

    RealtimeCliSession session = co_await RealtimeCliSession::open(context);
    RealtimeService& realtime = *session.realtime;
    // The printer exists before the first subscription, so events that arrive while later
    // subscriptions are still awaited are printed too.
    WatchPrinter printer(realtime, limit);
    bool finished = false;
    // Records a finished signal that fires during the subscription awaits. Awaiting the signal
    // after it has already fired would wait for an emission that never comes.
    QObject::connect(&printer, &WatchPrinter::finished, &printer, [&finished] { finished = true; });

    // The channels stay subscribed while their holds live, until the end of the command.
    std::vector<RealtimeSubscription> holds;
    if (user)
        holds.push_back(co_await realtime.subscribeUser(*user));
    for (const qint64 room : rooms)
        holds.push_back(co_await realtime.subscribeRoom(room));
    if (online)
        holds.push_back(co_await realtime.subscribeOnline());
    // The check is on the service's channels, so one successful subscription among several is
    // enough to go on.
    if (realtime.subscribedChannels().isEmpty())
        throw std::runtime_error("no channel could be subscribed");

    // Runs until the wanted number of lines is out (or forever, until interrupted).
    if (!finished)
        co_await qCoro(&printer, &WatchPrinter::finished);
    co_await realtime.disconnect();
    // Returns an undefined value rather than an object, since everything the command prints has
    // already gone out as lines.
    co_return QJsonValue(QJsonValue::Undefined);
}

} // namespace

// --room is repeatable because watch reads it with values; the other options are read once.
void registerWatchCommand(CommandRegistry& registry) {
    registry.add(
        {QStringLiteral("watch"),
         QStringLiteral("[--room ID]… [--user ID] [--online] [--limit N]"),
         QStringLiteral("Print live events, presence, away and typing changes as JSON "
                        "lines."),
         {{roomOption, QStringLiteral("Watch a room's channel (repeatable)."),
           QStringLiteral("ID")},
          {userOption, QStringLiteral("Watch a user's channel."), QStringLiteral("ID")},
          {onlineOption, QStringLiteral("Watch the presence channel.")},
          {limitOption, QStringLiteral("Stop after N lines."), QStringLiteral("N")},
          {RealtimeCliSession::realtimeOption,
           QStringLiteral("Real-time server (default: the build's)."), QStringLiteral("URL")}},
         watch});
}

} // namespace velmio::cli

#include "watch_command.moc"
