/*
 * Writes each line, shaped by oneLogLine, to stderr and flushes at once so it shows up right away.
 */
#include "server/log.h"

#include "realtime/realtime_log.h"

#include <cstdio>

namespace velmio::devserver {

void logLine(const QString& line) {
    const QByteArray bytes = oneLogLine(line).toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace velmio::devserver
