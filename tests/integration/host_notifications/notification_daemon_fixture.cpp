/*
 * Runs dunst and a dbus-monitor filtered to Notify calls on one bus, either a private bus the
 * fixture starts itself or the bus of a keyring fixture passed in. It turns the monitor's printed
 * text into NotifyCall records and drives dunst through dunstctl. start() must succeed before
 * calls(), clickNewest() or closeAll() mean anything. calls() keeps all monitor output in m_output
 * and reparses it on every call. The destructor stops the monitor before the daemon.
 */
#include "notification_daemon_fixture.h"

#include "wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QRegularExpression>

namespace velmio::test {

namespace {

// start() waits until this name is registered, which is how it knows dunst is ready.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

// `string "text"` as dbus-monitor prints it.
std::optional<QString> stringValue(const QString& line) {
    // The optional "variant" prefix lets hint values match too, e.g. `variant string
    // "message-new-instant"` gives message-new-instant; lines such as `int32 5` give nullopt.
    static const QRegularExpression pattern(QStringLiteral("^(?:variant\\s+)?string \"(.*)\"$"));
    const auto match = pattern.match(line.trimmed());
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

// The argument lines of one Notify call: the app name, id, icon, title and body, the actions
// array, then the hints array of dict entries.
NotifyCall parseCall(const QStringList& lines) {
    NotifyCall call;
    QStringList strings;
    // depth counts arrays still open, and arrays counts every array opened so far. At depth 0 the
    // strings are the top-level arguments (app name, icon, title, body; the id is not a string).
    // The first array holds the actions, and any later one is the hints.
    int depth = 0;
    int arrays = 0;
    // Set by "dict entry(" so the first string in an entry counts as the hint's name and later
    // ones count as its text.
    bool keyNext = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("array ["))) {
            ++depth;
            ++arrays;
            continue;
        }
        if (line == QLatin1String("]")) {
            --depth;
            continue;
        }
        if (line.startsWith(QLatin1String("dict entry("))) {
            keyNext = true;
            continue;
        }
        const auto text = stringValue(line);
        if (!text)
            continue;
        if (depth == 0)
            strings << *text;
        else if (arrays == 1)
            call.actions << *text;
        else if (keyNext)
            call.hintNames << *text;
        else
            call.hintTexts << *text;
        // Cleared after any string, so only the first string of an entry is taken as a name.
        keyNext = false;
    }
    // With fewer than four top-level strings, name, title and body stay empty; index 1, the icon,
    // is skipped.
    if (strings.size() >= 4) {
        call.appName = strings.at(0);
        call.title = strings.at(2);
        call.body = strings.at(3);
    }
    return call;
}

} // namespace

// m_ownBus is always constructed, but it is only used and started when no shared bus is given.
NotificationDaemonFixture::NotificationDaemonFixture(const KeyringFixture* sharedBus)
    : m_bus(sharedBus ? sharedBus : &m_ownBus) {}

// The monitor goes first, then the daemon; each stop returns at once if that process is not
// running.
NotificationDaemonFixture::~NotificationDaemonFixture() {
    stop(m_monitor);
    stop(m_daemon);
}

bool NotificationDaemonFixture::start() {
    // A shared bus is not started here; its own fixture owns it.
    if (m_bus == &m_ownBus && !m_ownBus.start()) {
        m_error = m_ownBus.error();
        return false;
    }
    const QProcessEnvironment env = environment();
    m_monitor.setProcessEnvironment(env);
    // The match rule limits the output to Notify method calls, which is what calls() parses.
    m_monitor.start(QStringLiteral("dbus-monitor"),
                    {QStringLiteral("--address"), m_bus->busAddress(),
                     QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                    "member='Notify'")});
    m_daemon.setProcessEnvironment(env);
    // Merged output lets dunst's error text appear in the failure message below.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(QStringLiteral("dunst"), {});
    if (!m_monitor.waitForStarted(5000) || !m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dunst or dbus-monitor did not start");
        return false;
    }
    // Polls the process's own session bus connection, not a connection to m_bus's address.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!waitUntil([&] { return bus.interface()->isServiceRegistered(serviceName).value(); },
                   10s)) {
        m_error = QStringLiteral("dunst did not take the notification service: ") +
                  QString::fromUtf8(m_daemon.readAll());
        return false;
    }
    return true;
}

QList<NotifyCall> NotificationDaemonFixture::calls() {
    // Appends only new output but parses the whole buffer, so indexes of calls seen earlier stay
    // the same and the count never shrinks.
    m_output += m_monitor.readAllStandardOutput();
    QList<NotifyCall> calls;
    QStringList current;
    bool inCall = false;
    for (const QString& line :
         QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // dbus-monitor starts each message at column 0 and indents its arguments. Any unindented
        // line closes the call being collected, and only Notify method-call headers start a new
        // one.
        const bool header = !line.startsWith(QLatin1Char(' '));
        if (header) {
            if (inCall)
                calls << parseCall(current);
            current.clear();
            inCall = line.startsWith(QLatin1String("method call")) &&
                     line.contains(QLatin1String("member=Notify"));
            continue;
        }
        if (inCall)
            current << line;
    }
    // The last call counts once its final argument (the time-out) has arrived.
    if (inCall && !current.isEmpty() && current.last().trimmed().startsWith(QLatin1String("int32")))
        calls << parseCall(current);
    return calls;
}

bool NotificationDaemonFixture::clickNewest() {
    // Asks dunstctl for the action at position 0.
    return runControl({QStringLiteral("action"), QStringLiteral("0")});
}

void NotificationDaemonFixture::closeAll() {
    runControl({QStringLiteral("close-all")});
}

// Returns false if dunstctl fails to start, runs past 10 s, or exits non-zero; closeAll() ignores
// the result.
bool NotificationDaemonFixture::runControl(const QStringList& arguments) {
    QProcess control;
    control.setProcessEnvironment(environment());
    control.start(QStringLiteral("dunstctl"), arguments);
    // dunstctl is a short shell script; its own D-Bus call is bounded.
    return control.waitForFinished(10000) && control.exitCode() == 0;
}

QProcessEnvironment NotificationDaemonFixture::environment() const {
    QProcessEnvironment env = m_bus->environment();
    // dunst needs a display; DISPLAY is copied from the test process and is empty if it is unset
    // there.
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    return env;
}

// Asks the process to terminate and kills it after 3 s; the final wait gives a killed process time
// to end.
void NotificationDaemonFixture::stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace velmio::test
