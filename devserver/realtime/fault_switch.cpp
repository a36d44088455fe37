/*
 * Holds the process-wide fault settings that other code reads through the single instance, and
 * changes them from text commands. listenOnStdin attaches a read notifier to standard input.
 * readStdin buffers what arrives, cuts it into newline-ended lines, hands each line to apply and
 * prints an ok or refused acknowledgement. apply changes state only for commands it recognises,
 * and emits realtimeDownChanged only when the down flag actually flips.
 */
#include "realtime/fault_switch.h"

#include "realtime/realtime_log.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace velmio::devserver {

FaultSwitch& FaultSwitch::instance() {
    static FaultSwitch faults;
    return faults;
}

void FaultSwitch::listenOnStdin() {
    // Repeated calls keep the first notifier, so stdin is never watched twice.
    if (m_notifier)
        return;
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FaultSwitch::readStdin);
}

void FaultSwitch::readStdin() {
    char chunk[512];
    // One read per activation; the chunk may hold part of a line or several lines.
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // 0 means end of file and a negative value means an error; disabling keeps the notifier from
    // firing again on a dead descriptor.
    if (got <= 0) {
        m_notifier->setEnabled(false); // the controlling process went away
        return;
    }
    m_pending.append(chunk, got);
    qsizetype end = 0;
    // An unfinished last line stays in m_pending and is completed by a later read.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        const bool ok = apply(line);
        std::printf("fault %s: %s\n", ok ? "ok" : "refused", qPrintable(line));
        std::fflush(stdout);
    }
    // Caps the leftover text that has no newline, so a stream without line ends cannot grow the
    // buffer without bound.
    if (m_pending.size() > 4096)
        m_pending.clear(); // no command is that long
}

bool FaultSwitch::apply(const QString& command) {
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 2)
        return false;
    bool number = false;
    const int value = words.at(1).toInt(&number);
    // "http-fail 503" sets 503 and "http-fail 0" clears it, while "http-fail 200" is refused
    // because it is neither 0 nor in 400–599.
    if (words.at(0) == QStringLiteral("http-fail") && number &&
        (value == 0 || (value >= 400 && value <= 599))) {
        m_failStatus = value;
    } else if (words.at(0) == QStringLiteral("http-delay") && number && value >= 0 &&
               value <= 600'000) {
        m_answerDelayMs = value;
    } else if (words.at(0) == QStringLiteral("realtime") &&
               (words.at(1) == QStringLiteral("down") || words.at(1) == QStringLiteral("up"))) {
        const bool down = words.at(1) == QStringLiteral("down");
        // "realtime up" clears mute as well as down, while "realtime down" leaves mute as it was.
        if (!down)
            m_realtimeMuted = false;
        if (down != m_realtimeDown) {
            m_realtimeDown = down;
            Q_EMIT realtimeDownChanged(down);
        }
    } else if (words.at(0) == QStringLiteral("realtime") && words.at(1) == QStringLiteral("mute")) {
        m_realtimeMuted = true;
    } else {
        return false;
    }
    // Only accepted commands are logged, since refused ones returned earlier.
    logRealtime(QStringLiteral("fault switched: ") + command);
    return true;
}

} // namespace velmio::devserver
