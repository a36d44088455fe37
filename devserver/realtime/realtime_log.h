#pragma once

#include <QDebug>
#include <QString>

namespace velmio::devserver {

// A log line as written: control characters (which clients can put into channel and event
// names, paths and bodies) escaped, so a line stays one line and never drives a terminal.
inline QString oneLogLine(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// One line per event on stderr under the realtime server's tag. Never pass auth signatures.
inline void logRealtime(const QString& message) {
    qInfo().noquote() << oneLogLine(QStringLiteral("[PusherServer] ") + message);
}

} // namespace velmio::devserver
